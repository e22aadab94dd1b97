// Times a program's start-up to its first window on the screen, as a user sees it:
//   solvane-map-watcher PROGRAM [ARGS...]
// Listens on the X display's root window for windows being mapped, starts the program, and at
// the first map of an ordinary top-level window (not a menu or tooltip, which set
// override-redirect) prints the milliseconds since the start and the program's resident memory
// at that moment, "MS RSS_KB", then ends the program. Exit code 1 when the program ends or
// 30 seconds pass without a window.
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

long ResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

bool IsOrdinaryWindow(const XMapEvent& map) { return !map.override_redirect; }

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: solvane-map-watcher PROGRAM [ARGS...]\n");
        return 2;
    }
    // A virtual display just started may take a moment to accept connections.
    Display* display = XOpenDisplay(nullptr);
    for (int attempt = 0; !display && attempt < 50; ++attempt) {
        usleep(100000);
        display = XOpenDisplay(nullptr);
    }
    if (!display) {
        std::fprintf(stderr, "solvane-map-watcher: no X display\n");
        return 2;
    }
    // Maps of the root's children are the top-level windows (without a window manager; with
    // one, its frames are mapped for them just the same).
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    const int fd = ConnectionNumber(display);
    int result = 1;
    while (Clock::now() - start < std::chrono::seconds(30)) {
        if (waitpid(child, nullptr, WNOHANG) == child) break;
        if (XPending(display) == 0) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(fd, &readable);
            timeval timeout{0, 20000};
            select(fd + 1, &readable, nullptr, nullptr, &timeout);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify || !IsOrdinaryWindow(event.xmap)) continue;
        const double ms =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::printf("%.2f %ld\n", ms, ResidentKilobytes(child));
        result = 0;
        break;
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    return result;
}
