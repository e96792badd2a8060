#pragma once
// Shared helpers for tests: a scratch working folder, fixtures and artefacts.
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <source_location>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// The limit of every wait for a state (threads, ports, sockets, the event loop): far beyond what a busy
// machine needs, so that running out of it means the state never came.
constexpr int kStateWaitLimitMs = 20000;

// The thread that runs the tests (set by the test main); waits elsewhere never end a test.
inline std::thread::id gTestThread;

// Thrown by a wait that ran out, to end the test there; the test runner reports it and goes on.
struct WaitRanOut : std::exception {
    const char* what() const noexcept override { return "the test stopped at its first failed wait"; }
};

// A wait for a state ran out of its limit: the state never came, and every later step would wait as long
// again. In a running test, on its own thread, this records a fatal failure at the wait's caller and ends
// the test there. Elsewhere (a peer copy of the program, another thread, a destructor while unwinding) it
// only gives false, for the caller to report.
inline bool waitRanOut(const std::string& what, const std::source_location& at) {
    if (!::testing::UnitTest::GetInstance()->current_test_info() || std::this_thread::get_id() != gTestThread ||
        std::uncaught_exceptions() > 0)
        return false;
    GTEST_MESSAGE_AT_(at.file_name(), static_cast<int>(at.line()), ("gave up waiting: " + what).c_str(),
                      ::testing::TestPartResult::kFatalFailure);
    throw WaitRanOut();
}

// Makes a fresh empty folder, changes into it, and changes back (removing it) on destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string previous_;
};

// The system as it names programs to open a page with: a PATH of one scratch folder (so no desktop
// opener and no browser of the machine) and no $BROWSER; restored on destruction. Fake browsers put in
// the folder note what they were asked to open, and start no real browser.
class FakeBrowsers {
public:
    FakeBrowsers();
    ~FakeBrowsers();
    // Puts a fake browser of that name in the folder; gives its full path.
    std::string add(const std::string& name);
    // Sets $BROWSER.
    void nameBrowser(const std::string& value);
    // What a fake browser was asked to open: its name and arguments, waiting (within the state-wait
    // limit) for one to have been started; "nothing" when none was.
    std::string opened();

private:
    std::string folder_;
    std::string path_, browser_;
    bool hadBrowser_ = false;
};

std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& data);
std::string fixturePath(const std::string& name);
// A file of the sample and demo data the program ships (name relative to data/).
std::string shippedDataPath(const std::string& name);
// A sample or demo file the test has made with the program (at `made`) against the shipped one: written
// into the folder VESTREL_WRITE_SAMPLE names when it is set, and compared in every case.
void expectShippedData(const std::string& made, const std::string& name);
// Folder for files a test keeps for people to look at (screenshots); created on demand.
std::string artefactPath(const std::string& name);

// A second copy of a test program: a test starts its own program again with the environment variable
// VESTREL_TEST_PEER naming a role, which the copy then plays in place of the tests (two copies of the
// program's state, as two programs on a network have).
using PeerRole = int (*)();
// Registers a role (at static initialisation); returns true.
bool registerPeerRole(const std::string& name, PeerRole role);
// Plays the role named in VESTREL_TEST_PEER and gives its exit code; -1 when none is named.
int playPeerRole();

}  // namespace testsupport
