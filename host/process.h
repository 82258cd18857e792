// The process: its program folder and command line, its exit, its current folder, and the
// system components the engine starts and stops.
#pragma once

#include <string>

namespace host {

// Opens the backend (the display for the desktop one). On failure error says why in one line.
bool OpenBackend(std::string& error);
void CloseBackend();

// Kept by main: the arguments exactly as the process got them.
void SetCommandLine(int argc, char** argv);
int GetArgumentCount();
const char* GetArgument(int index);

// The folder of the running executable, ending in '/'; the current folder when it cannot be found.
const std::string& ProgramFolder();
bool SetCurrentFolder(const std::string& folder);
// A path made absolute against the current folder (kept as it is when it already is absolute).
std::string AbsolutePath(const std::string& path);

// Ends the process through the runtime's normal exit. Tests install a handler, which must not
// return normally (it may throw to unwind the test).
[[noreturn]] void ExitProcess(int code);
using ExitHandler = void (*)(int code);
void SetExitHandler(ExitHandler handler);

// The system components: each start answers success; the stop of one that never started does
// nothing. They do nothing here, but a test can make a start fail.
enum class Component { kCom, kDirectDraw, kQuickTime, kSound, kCount };
bool StartComponent(Component component);
void StopComponent(Component component);
bool IsComponentStarted(Component component);
void SetComponentFailure(Component component, bool fail);

// Raises the process priority; answers false when the system refuses.
bool RaisePriority();

} // namespace host
