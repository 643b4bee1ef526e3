// The main of a tests/<folder> executable: `<folder>_tests tst_name [QTest
// arguments]` runs the test class of tst_name.cpp as its own executable did.
// An executable of one test file runs that test with all its arguments.
#include "TestRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::map<std::string, TestRegistry::Main> &registry()
{
    static std::map<std::string, TestRegistry::Main> tests;
    return tests;
}

std::string baseName(const char *path)
{
    std::string name(path);
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

// Notes the test program's name, its process and the time it starts or ends
// where the run asks for it (QUORVEL_TEST_RAN, set by ctest): what Qt names
// after the program (temporary folders) and turns up outside the run's
// folders while it ran is then known to be this run's, and not another
// checkout's running the same suite on the machine.
void noteRun(const std::string &program, const char *what)
{
    const char *log = std::getenv("QUORVEL_TEST_RAN");
    if (!log || !*log)
        return;
    const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char time[48];
    std::snprintf(time, sizeof time, "%lld.%09ld", static_cast<long long>(now.tv_sec), now.tv_nsec);
    const std::string line = baseName(program.c_str()) + " " + std::to_string(::getpid()) + " " + what + " " + time
        + "\n";
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

// Runs a test's main between the two notes.
int runNoted(const std::string &program, TestRegistry::Main main, int argc, char *argv[])
{
    noteRun(program, "start");
    const int status = main(argc, argv);
    noteRun(program, "end");
    return status;
}

} // namespace

TestRegistry::Registration::Registration(const char *file, Main main)
{
    const std::string name = baseName(file);
    if (!registry().emplace(name, main).second) {
        std::fprintf(stderr, "two test files named %s in one executable\n", name.c_str());
        std::abort();
    }
}

// A TMPDIR that names no folder (the run's folder removed under a running
// suite) makes Qt place temporary folders at the file system's root.
bool temporaryFolderIsThere()
{
    const char *tmp = std::getenv("TMPDIR");
    struct stat st{};
    if (!tmp || !*tmp || (::stat(tmp, &st) == 0 && S_ISDIR(st.st_mode)))
        return true;
    std::fprintf(stderr, "TMPDIR %s is no folder: the test does not run\n", tmp);
    return false;
}

int main(int argc, char *argv[])
{
    if (!temporaryFolderIsThere())
        return 2;
    const auto found = argc >= 2 ? registry().find(argv[1]) : registry().end();
    // A test of its own executable runs with its arguments as they are.
    if (found == registry().end() && registry().size() == 1)
        return runNoted(argc > 0 ? argv[0] : "", registry().begin()->second, argc, argv);
    if (found == registry().end()) {
        std::fprintf(stderr, "usage: %s <test> [QTest arguments]\ntests:\n", argc > 0 ? argv[0] : "tests");
        for (const auto &[name, main] : registry())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // argv[0] names the test's former executable (<folder>_tst_name beside
    // this one), so the application name, and what derives from it
    // (temporary folder and settings names), stays that of the single test.
    std::string self(argv[0]);
    std::string dir;
    std::string exe = baseName(argv[0]);
    if (const auto slash = self.find_last_of('/'); slash != std::string::npos)
        dir = self.substr(0, slash + 1);
    const std::string suffix = "_tests";
    if (exe.size() > suffix.size() && exe.compare(exe.size() - suffix.size(), suffix.size(), suffix) == 0)
        exe.erase(exe.size() - suffix.size());
    std::string program = dir + exe + "_" + found->first;
    std::vector<char *> args;
    args.push_back(program.data());
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    return runNoted(program, found->second, int(args.size()) - 1, args.data());
}
