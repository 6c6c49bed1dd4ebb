#pragma once
// Runs tavellin-cli as a process, its standard output and error caught.

#include "UFileIO.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct TCliRun {
    int Status = -1; // the exit status; -1 when the tool did not exit
    std::string Out;
    std::string Err;
    long MaxRssKb = 0; // the tool's peak resident memory
};

inline std::string FileText(const std::filesystem::path& path)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path.string());
    return std::string(bytes.begin(), bytes.end());
}

// Standard output and error go through files in `dir`, removed afterwards.
// The tool runs in the C locale, so that its default decimal symbol is ".".
inline TCliRun RunTool(const std::vector<std::string>& args, const std::filesystem::path& dir)
{
    const std::filesystem::path out = dir / ".stdout", err = dir / ".stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        ::setenv("LC_ALL", "C", 1);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, STDOUT_FILENO);
        ::dup2(e, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(TAVELLIN_CLI)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(TAVELLIN_CLI, argv.data());
        ::_exit(127);
    }
    TCliRun run;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.MaxRssKb = usage.ru_maxrss;
    run.Out = FileText(out);
    run.Err = FileText(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}
