/*
 * Runs a program as a child process and tells how it ended. A case makes an empty folder, starts
 * the child with that folder in its environment, waits for it and then reads the files it left.
 * StartProgram returns only a pid; WaitForProgram collects that child and turns its status into a
 * ChildRun, so a pid is waited for to its end once.
 */
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Kivo::Testing {

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A clean folder below the tests' home for one case.
inline std::filesystem::path FreshFolder(const std::string& name) {
    // Without the variable the folder goes below the system's temporary directory. Leftovers of an
    // earlier run are deleted, so two cases must not share a name.
    const char* home = std::getenv("MOLTRIX_HOME");
    const std::filesystem::path folder =
        std::filesystem::path(home != nullptr ? home : std::filesystem::temp_directory_path().string()) /
        ("crash-" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A child that a signal ended has exitCode -1 and the signal's number; one that exited has signal
// 0.
struct ChildRun {
    pid_t pid = -1;
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
    bool timedOut = false;
    double seconds = 0;
};

// Starts a program with the environment changed as given, its output into `outputFile`.
inline pid_t StartProgram(const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& env,
                          const std::filesystem::path& outputFile) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // An inherited variable that the caller also sets is left out, so each such name occurs
        // once, with the caller's value.
        if (env.find(entry.substr(0, entry.find('='))) == env.end()) {
            environment.push_back(entry);
        }
    }
    for (const auto& [name, value] : env) {
        environment.push_back(name + "=" + value);
    }
    std::vector<char*> argv;
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    // These pointers lead into the strings of `environment`, which must not change any more before
    // execve.
    std::vector<char*> envp;
    for (std::string& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    // The child sends both output streams to the file. If execve returns, it failed, and the child
    // leaves with 127 without running the parent's exit handlers.
    if (pid == 0) {
        FILE* out = std::fopen(outputFile.c_str(), "wb");
        if (out != nullptr) {
            ::dup2(::fileno(out), 1);
            ::dup2(::fileno(out), 2);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

// Waits for the program to end, at most `limit`; one that is still running then is killed.
inline ChildRun
WaitForProgram(pid_t pid, std::chrono::milliseconds limit,
               std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now()) {
    ChildRun run;
    run.pid = pid;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        // The limit counts from `start`, which a caller may set earlier than this call. After the
        // kill a blocking wait still collects the child.
        if (std::chrono::steady_clock::now() - start > limit) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

} // namespace Kivo::Testing
