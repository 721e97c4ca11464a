#pragma once
// The program's start and end, in order: the answers that need no window (--version, --help, the
// refusals without a display or under the administrator's account), the single instance, the fixed
// context, the application with its translations and its window, and at the end every thread
// stopped. principal.cpp only calls run; everything the start decides is here.

namespace zantu {

// The program: builds the window, runs setup, hands the main thread to the event loop and, when it
// ends, stops every thread before the application state goes away. Answers the exit code.
int run(int argc, char** argv);

}  // namespace zantu
