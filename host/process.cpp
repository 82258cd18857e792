// Program folder, command line, exit, current folder and the system components.
#include "host/process.h"

#include <climits>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace host {
namespace {

// The two flag arrays are indexed by the Component value, so kCount must stay the last enumerator.
struct ProcessState {
    std::vector<std::string> arguments;
    ExitHandler exitHandler = nullptr;
    bool started[int(Component::kCount)] = {};
    bool failing[int(Component::kCount)] = {};
};

// Built on the first call, so it is ready even for code that runs during static initialization.
ProcessState& State() {
    static ProcessState state;
    return state;
}

// Ends in '/' so that a relative path can be appended directly; the root folder "/" is not given a
// second one.
std::string CurrentFolder() {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer))
        return "./";
    std::string folder = buffer;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

// Copies the strings, so argv need not outlive the call. It stops at a null entry, and a null argv
// leaves an empty list.
void SetCommandLine(int argc, char** argv) {
    auto& args = State().arguments;
    args.clear();
    for (int i = 0; i < argc && argv && argv[i]; ++i)
        args.emplace_back(argv[i]);
}

int GetArgumentCount() {
    return int(State().arguments.size());
}

// The pointer leads into the stored string, so the next SetCommandLine invalidates it.
const char* GetArgument(int index) {
    auto& args = State().arguments;
    return index >= 0 && size_t(index) < args.size() ? args[size_t(index)].c_str() : nullptr;
}

// Worked out once, on the first call. If the link cannot be read, the folder that is current at
// that moment is kept, whatever SetCurrentFolder does later.
const std::string& ProgramFolder() {
    static const std::string folder = [] {
        char buffer[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n <= 0)
            return CurrentFolder();
        // readlink writes no terminating zero, so the length comes from its answer.
        std::string path(buffer, size_t(n));
        size_t slash = path.rfind('/');
        return slash == std::string::npos ? CurrentFolder() : path.substr(0, slash + 1);
    }();
    return folder;
}

bool SetCurrentFolder(const std::string& folder) {
    return !folder.empty() && chdir(folder.c_str()) == 0;
}

// Only prepends: "a/../b" in /tmp becomes "/tmp/a/../b", and an empty path stays empty.
std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return path;
    return CurrentFolder() + path;
}

// A handler that throws skips std::exit; one that returns falls through to it, so the function
// never returns to its caller.
void ExitProcess(int code) {
    if (ExitHandler handler = State().exitHandler)
        handler(code);
    std::exit(code);
}

void SetExitHandler(ExitHandler handler) {
    State().exitHandler = handler;
}

// A refused start leaves the started flag as it was.
bool StartComponent(Component component) {
    int i = int(component);
    if (i < 0 || i >= int(Component::kCount) || State().failing[i])
        return false;
    State().started[i] = true;
    return true;
}

void StopComponent(Component component) {
    int i = int(component);
    if (i >= 0 && i < int(Component::kCount))
        State().started[i] = false;
}

bool IsComponentStarted(Component component) {
    int i = int(component);
    return i >= 0 && i < int(Component::kCount) && State().started[i];
}

// Affects later starts only; a component already started stays started.
void SetComponentFailure(Component component, bool fail) {
    int i = int(component);
    if (i >= 0 && i < int(Component::kCount))
        State().failing[i] = fail;
}

bool RaisePriority() {
    return setpriority(PRIO_PROCESS, 0, -5) == 0;
}

} // namespace host
