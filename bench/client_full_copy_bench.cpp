// A client receiving the full copy of the full layout with 20 trains of 10 wagons, read by read as the
// server's send passes cut it (the banner first, which empties the client's model of the same 20
// trains). Reported: the whole copy, and the worst single read in CPU time (target: at most 0.5 ms);
// apart from the reads, the full redraw that the next main cycle tick makes of the copied layout.
// The first copy into a fresh client is measured in fresh processes of this program, one copy each: a
// client that has just started, shown its window and answered its start dialog, and holds nothing else
// that an earlier copy left (fonts, back buffer, canvas size, caches). Later copies run in this process.
// Its first redraw begins with the window's growth to the server's canvas (new images of several
// megabytes each), reported also on its own, with the page faults of the whole redraw: a count that
// does not depend on the machine's load, and a first touch of new memory that costs more than drawing
// on some machines (virtual ones above all).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "bench_trains.h"
#include "layout/frame/render.h"
#include "layout/draw/diagram_canvas.h"
#include "network/model/net_queue.h"
#include "network/model/net_records.h"
#include "network/model/net_state.h"
#include "network/socket/net_clients.h"
#include "network/sync/client_receive.h"
#include "network/sync/server_copy.h"
#include "shell/main/program_entry.h"
#include "shell/model/app_state.h"
#include "shell/model/version.h"
#include "shell/window/image_view.h"
#include "shell/window/untSchema.h"
#include "main_window_bench_main.h"

namespace {

using namespace benchtrains;
using Bytes = std::vector<uint8_t>;

// CPU time of this thread: a read's own cost, whatever else the machine does meanwhile.
double threadCpuUs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// Page faults of this thread so far (each first touch of a page of new memory is one).
long threadPageFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The banner, then the copy for a client at state 3, one send pass per read.
std::vector<Bytes> serverReads() {
    std::vector<Bytes> reads{netBanner(kVersionText)};
    gRunWithoutTrack = 1;
    netForgetClients();
    netAddClient(nullptr);
    gNetClientStates[0] = 3;
    for (int pass = 0; pass < 1000 && gNetClientStates[0] != 30; ++pass) {
        gNetOutFill = 0;
        const int n = netBuildSnapshot(0);
        reads.emplace_back(gNetOutBuffer, gNetOutBuffer + n);
    }
    gNetOutFill = 0;
    netForgetClients();
    return reads;
}

struct CopyTimes {
    double whole = 0;       // all reads together
    double worst = 0;       // the longest single read
    double worstBanner = 0; // the banner's read
    int failures = 0;
};

// The reads of one copy into a client whose link is new, each timed on its own.
void receiveCopy(const std::vector<Bytes>& reads, CopyTimes& times) {
    gNetLinkState = 1;
    gNetCarriedBytes = 0;
    gRunWithoutTrack = 0;
    for (size_t i = 0; i < reads.size(); ++i) {
        const Bytes& r = reads[i];
        std::memcpy(gNetInBuffer + gNetCarriedBytes, r.data(), r.size());
        const double start = threadCpuUs();
        const int result = netClientReceive(gNetCarriedBytes + static_cast<int>(r.size()));
        const double us = threadCpuUs() - start;
        times.failures += result == 0;
        times.whole += us;
        times.worst = std::max(times.worst, us);
        if (i == 0) times.worstBanner = std::max(times.worstBanner, us);
    }
}

std::vector<Bytes> prepareCopy(std::vector<StepProgramRec>& boxes) {
    prepareLayout(boxes);
    buildTrains();
    gCanvasSize = {fulllayout::kWidth, fulllayout::kHeight};
    return serverReads();
}

void reportAndClear(benchmark::State& state, const CopyTimes& times, size_t reads, double redraw) {
    state.counters["reads"] = static_cast<double>(reads);
    state.counters["worst_read_us"] = times.worst;
    state.counters["worst_banner_read_us"] = times.worstBanner;
    state.counters["next_tick_redraw_us"] = redraw;
    state.counters["trains"] = gLocsOnTrack.count();
    state.counters["failed_reads"] = times.failures;
    gNetLinkState = 0;
    gRunWithoutTrack = 0;
    clearTrainTables();
}

// Every copy after the first: the client's window already has the server's canvas size.
void BM_ClientFullCopyOfTheFullLayout(benchmark::State& state) {
    std::vector<StepProgramRec> boxes;
    const std::vector<Bytes> reads = prepareCopy(boxes);
    CopyTimes times;
    double redraw = 0;
    for (auto _ : state) {
        receiveCopy(reads, times);
        const double start = threadCpuUs();
        runScheduledFullRedraw();
        redraw = std::max(redraw, threadCpuUs() - start);
    }
    reportAndClear(state, times, reads.size(), redraw);
}

// The client's window on the screen, as a user has it: its start dialog is answered as soon as it is up.
void showMainWindow() {
    if (frmSchema->isVisible()) return;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    answer.start(5);
    frmSchema->show();
    for (int k = 0; k < 50; ++k) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

constexpr const char* kFreshClientReads = "VESTREL_BENCH_FRESH_CLIENT_READS";

void writeReads(const QString& path, const std::vector<Bytes>& reads) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;
    for (const Bytes& r : reads) {
        const uint32_t n = static_cast<uint32_t>(r.size());
        f.write(reinterpret_cast<const char*>(&n), sizeof n);
        f.write(reinterpret_cast<const char*>(r.data()), static_cast<qint64>(n));
    }
}

std::vector<Bytes> readReads(const char* path) {
    std::vector<Bytes> reads;
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly)) return reads;
    uint32_t n = 0;
    while (f.read(reinterpret_cast<char*>(&n), sizeof n) == sizeof n) {
        Bytes r(n);
        if (f.read(reinterpret_cast<char*>(r.data()), n) != static_cast<qint64>(n)) break;
        reads.push_back(std::move(r));
    }
    return reads;
}

// The fresh process: a client that has started and shown its window, then receives its first copy and
// redraws on its next tick. Says its figures on one line.
int runFreshClient(int argc, char** argv, const char* readsPath) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir folder;
    if (!folder.isValid() || chdir(folder.path().toLocal8Bit().constData()) != 0) return 1;
    QApplication app(argc, argv);
    createForms();
    frmSchema->Timer1->stop();
    showMainWindow();
    const std::vector<Bytes> reads = readReads(readsPath);
    CopyTimes times;
    receiveCopy(reads, times);
    const long faults = threadPageFaults();
    const double start = threadCpuUs();
    runScheduledCanvasResize();  // what the redraw does first; timed apart
    const double growth = threadCpuUs() - start;
    runScheduledFullRedraw();
    const double redraw = threadCpuUs() - start;
    std::printf("copy %f %f %f %f %d %zu %d %f %ld\n", times.whole, times.worst, times.worstBanner, redraw,
                times.failures, reads.size(), static_cast<int>(gLocsOnTrack.count()), growth,
                threadPageFaults() - faults);
    std::fflush(stdout);
    destroyForms();
    return 0;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The first copy into a fresh client, one fresh process per iteration. The time is the CPU time of all
// reads of that copy; the counters are the medians and the worst over the processes.
void BM_FirstCopyIntoAFreshClientProcess(benchmark::State& state) {
    std::vector<StepProgramRec> boxes;
    const std::vector<Bytes> reads = prepareCopy(boxes);
    QTemporaryDir folder;
    const QString readsPath = folder.filePath("reads");
    writeReads(readsPath, reads);
    clearTrainTables();
    std::vector<double> worst, banner, redraw, growth, faults;
    int failures = 0;
    int trains = -1;
    for (auto _ : state) {
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kFreshClientReads, readsPath);
        client.setProcessEnvironment(env);
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        client.start(QCoreApplication::applicationFilePath(), {});
        client.waitForFinished(120000);
        std::istringstream said(client.readAllStandardOutput().toStdString());
        std::string word;
        double whole = 0, w = 0, b = 0, r = 0, g = 0, f = 0;
        int failed = 1, trainsShown = -1;
        size_t readCount = 0;
        said >> word >> whole >> w >> b >> r >> failed >> readCount >> trainsShown >> g >> f;
        if (word != "copy" || readCount != reads.size()) {
            state.SkipWithError("the fresh client said no figures");
            break;
        }
        state.SetIterationTime(whole * 1e-6);
        worst.push_back(w);
        banner.push_back(b);
        redraw.push_back(r);
        growth.push_back(g);
        faults.push_back(f);
        failures += failed;
        trains = trainsShown;
    }
    state.counters["processes"] = static_cast<double>(worst.size());
    state.counters["reads"] = static_cast<double>(reads.size());
    state.counters["first_copy_worst_read_us"] = median(worst);
    state.counters["first_copy_worst_read_us_max"] = worst.empty() ? 0 : *std::max_element(worst.begin(), worst.end());
    state.counters["first_copy_banner_read_us"] = median(banner);
    state.counters["first_redraw_us"] = median(redraw);
    state.counters["first_redraw_us_max"] = redraw.empty() ? 0 : *std::max_element(redraw.begin(), redraw.end());
    state.counters["first_redraw_growth_us"] = median(growth);
    state.counters["first_redraw_page_faults"] = median(faults);
    state.counters["trains"] = trains;
    state.counters["failed_reads"] = failures;
    gNetLinkState = 0;
    gRunWithoutTrack = 0;
}
BENCHMARK(BM_FirstCopyIntoAFreshClientProcess)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientFullCopyOfTheFullLayout)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (const char* reads = std::getenv(kFreshClientReads)) return runFreshClient(argc, argv, reads);
    return runMainWindowBenchmarks(argc, argv, true);
}
