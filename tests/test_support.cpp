/*
 * Implements the shared test helpers: a scratch working folder, a sandbox of fake browsers, byte
 * file I/O, fixture and artefact paths, and a registry of peer roles. ScratchDir and FakeBrowsers
 * save process-wide state (the working directory, or PATH and BROWSER) when constructed and
 * restore it when destroyed, so their lifetimes should nest. Fake browsers are shell scripts that
 * write a note file, which opened() waits for and then consumes. Roles are looked up by the name
 * in VESTREL_TEST_PEER when main calls playPeerRole.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <iterator>
#include <map>
#include <stdexcept>
#include <unistd.h>
#include <chrono>
#include <thread>

namespace fs = std::filesystem;

namespace testsupport {

ScratchDir::ScratchDir() {
    previous_ = fs::current_path().string();
    std::string tmpl = (fs::temp_directory_path() / "vestrel-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    // mkdtemp replaces the XXXXXX in place, so the buffer must be writable and NUL-terminated; the
    // created name is read back from it.
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
    fs::current_path(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code overloads keep the destructor from throwing. The directory is restored first
    // so that the process is not left inside the folder it then deletes.
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

FakeBrowsers::FakeBrowsers() {
    std::string tmpl = (fs::temp_directory_path() / "vestrel-browsers-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = buf.data();
    // An unset PATH is restored as an empty one.
    path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    hadBrowser_ = std::getenv("BROWSER") != nullptr;
    if (hadBrowser_) browser_ = std::getenv("BROWSER");
    ::setenv("PATH", folder_.c_str(), 1);
    ::unsetenv("BROWSER");
}

FakeBrowsers::~FakeBrowsers() {
    ::setenv("PATH", path_.c_str(), 1);
    if (hadBrowser_) ::setenv("BROWSER", browser_.c_str(), 1);
    else ::unsetenv("BROWSER");
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

std::string FakeBrowsers::add(const std::string& name) {
    const std::string program = folder_ + "/" + name;
    {
        // Written whole under another name, then renamed: the note is there complete or not at all.
        std::ofstream out(program);
        // The note holds the name, then each argument after a space: add("b") run with -n and p
        // leaves "b -n p".
        out << "#!/bin/sh\nprintf '%s' \"" << name << "\" > \"" << folder_ << "/note.part\"\n"
            << "for a in \"$@\"; do printf ' %s' \"$a\" >> \"" << folder_ << "/note.part\"; done\n"
            << "/bin/mv \"" << folder_ << "/note.part\" \"" << folder_ << "/note\"\n";
    }
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

void FakeBrowsers::nameBrowser(const std::string& value) { ::setenv("BROWSER", value.c_str(), 1); }

std::string FakeBrowsers::opened() {
    const std::string note = folder_ + "/note";
    bool any = false;
    // The note itself does not count; any other entry, a fake browser or a leftover note.part,
    // means a launch was possible.
    for (const auto& entry : fs::directory_iterator(folder_)) any = any || entry.path().filename() != "note";
    if (!any) return "nothing";  // no fake browser in the folder: none could have been started
    // Polls every 10 ms, so at most 2000 checks before giving up.
    for (int waited = 0; waited < kStateWaitLimitMs && !fs::exists(note); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(note)) return "nothing";
    std::ifstream in(note);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Removing the note makes the next call wait for a fresh launch instead of reading this one
    // again.
    fs::remove(note);
    return text;
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::string fixturePath(const std::string& name) { return std::string(VESTREL_FIXTURES) + "/" + name; }

std::string shippedDataPath(const std::string& name) { return fixturePath("../../data/" + name); }

void expectShippedData(const std::string& made, const std::string& name) {
    const std::vector<uint8_t> bytes = readBytes(made);
    // The sample is written before the comparison, so a differing output is still saved for
    // inspection.
    if (const char* out = std::getenv("VESTREL_WRITE_SAMPLE")) writeBytes(std::string(out) + "/" + name, bytes);
    EXPECT_EQ(bytes, readBytes(shippedDataPath(name)))
        << "data/" << name << " differs from what the program makes: the test's first lines say how to write it again";
}

std::string artefactPath(const std::string& name) {
    fs::create_directories(VESTREL_ARTEFACTS);
    return std::string(VESTREL_ARTEFACTS) + "/" + name;
}

namespace {

// A function-local static is built on first use, so registrations from other files' static
// initialisers find it ready whatever their order.
std::map<std::string, PeerRole>& peerRoles() {
    static std::map<std::string, PeerRole> roles;
    return roles;
}

}  // namespace

bool registerPeerRole(const std::string& name, PeerRole role) {
    peerRoles()[name] = role;
    return true;
}

int playPeerRole() {
    const char* name = std::getenv("VESTREL_TEST_PEER");
    if (!name) return -1;
    const auto it = peerRoles().find(name);
    // An unknown role name exits with 2; -1 tells main to run the tests instead.
    return it == peerRoles().end() ? 2 : it->second();
}

}  // namespace testsupport
