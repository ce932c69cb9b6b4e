/*
 * POSIX versions of the platform helpers: libraries through dlopen and dlsym, environment through
 * setenv and unsetenv, folder removal through std::filesystem, the program folder from
 * /proc/self/exe, and child processes through fork and execv, with one pipe carrying both output
 * streams. RunProgram reads that pipe with poll until end of file or the deadline, kills the child
 * if time ran out, then reaps it with waitpid.
 */
#include "SdkTestSupport.h"

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace MvSimTest {

Library::Library(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

void (*Library::Entry(const char* name) const)()
{
    return m_handle ? reinterpret_cast<void (*)()>(dlsym(m_handle, name)) : nullptr;
}

void Library::Unload()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
}

bool IsSdkLoaded()
{
    // RTLD_NOLOAD only finds a library already in the process and never loads one; the dlclose
    // drops the reference this lookup added.
    void* handle = dlopen("libMvPellora.so", RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

void SetEnvironment(const std::string& name, const std::string& value)
{
    if (value.empty())
        unsetenv(name.c_str());
    else
        setenv(name.c_str(), value.c_str(), 1);
}

void RemoveFolder(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string ProgramFolder()
{
    char path[4096] = {};
    // readlink does not add a terminating null, so the length is used explicitly; on failure the
    // text is empty and so is the returned folder.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string text(path, length > 0 ? static_cast<std::size_t>(length) : 0);
    return text.substr(0, text.find_last_of('/'));
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      std::chrono::milliseconds timeout)
{
    ProgramRun run;
    int output[2];
    int input[2];
    if (pipe(output) != 0)
        return run;
    if (pipe(input) != 0) {
        close(output[0]);
        close(output[1]);
        return run;
    }
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    // execv wants mutable char pointers, so they point into the strings of argv, which stay alive
    // until the exec.
    for (std::string& a : argv)
        pointers.push_back(&a[0]);
    pointers.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        dup2(output[1], 2);
        close(input[0]);
        close(input[1]);
        close(output[0]);
        close(output[1]);
        execv(program.c_str(), pointers.data());
        // Reached only when execv fails; _exit leaves without running the handlers and flushing
        // the buffers copied from the parent.
        _exit(127);
    }
    close(input[0]);
    close(input[1]); // the child's standard input is an empty pipe
    // The parent must close its copy of the write end, or read would never see end of file after
    // the child exits.
    close(output[1]);
    if (pid < 0) {
        close(output[0]);
        return run;
    }
    run.started = true;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            break;
        }
        pollfd p{output[0], POLLIN, 0};
        // A poll that times out or is interrupted loops back to recompute the time left.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(output[0], buffer, sizeof buffer);
        // Zero means every write end is closed, normally because the child ended.
        if (n <= 0)
            break;
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(output[0]);
    if (run.timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal, including the SIGKILL above, reports -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace MvSimTest
