// The X11 clipboard: a detached process owns the CLIPBOARD selection and serves the image.
#include "platform/Clipboard.h"

#include <cstring>
#include <string>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <type_traits>
#include <vector>

namespace pv {
namespace {

// How long the caller waits for the selection owner to report that it holds the selection.
constexpr int kOwnerStartMs = 10000;
// Larger answers go out in pieces (the INCR protocol), this many bytes at a time.
constexpr std::size_t kIncrChunkBytes = 64 * 1024;

std::string ErrnoText() { return std::strerror(errno); }

// The X library is loaded when the clipboard is first used, not linked: a process that only
// draws charts never maps the X stack. Every call below goes through this table.
struct XLib {
  decltype(&::XOpenDisplay) OpenDisplay;
  decltype(&::XCloseDisplay) CloseDisplay;
  decltype(&::XDefaultRootWindow) RootWindowOf;
  decltype(&::XCreateSimpleWindow) CreateSimpleWindow;
  decltype(&::XInternAtom) InternAtom;
  decltype(&::XExtendedMaxRequestSize) ExtendedMaxRequestSize;
  decltype(&::XMaxRequestSize) MaxRequestSize;
  decltype(&::XSetSelectionOwner) SetSelectionOwner;
  decltype(&::XGetSelectionOwner) GetSelectionOwner;
  decltype(&::XNextEvent) NextEvent;
  decltype(&::XChangeProperty) ChangeProperty;
  decltype(&::XSendEvent) SendEvent;
  decltype(&::XFlush) Flush;
  decltype(&::XSelectInput) SelectInput;
  decltype(&::XSetIOErrorHandler) SetIOErrorHandler;
  decltype(&::XSetErrorHandler) SetErrorHandler;
};

// The loaded library's table, or nullptr with `why` filled. Loaded once; never unloaded.
const XLib* LoadXLib(std::string& why) {
  static const XLib* const lib = [] () -> const XLib* {
    void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    static XLib table{};
    bool complete = true;
    const auto bind = [&](auto& fn, const char* name) {
      void* symbol = dlsym(handle, name);
      if (symbol == nullptr) complete = false;
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(symbol);
    };
    bind(table.OpenDisplay, "XOpenDisplay");
    bind(table.CloseDisplay, "XCloseDisplay");
    bind(table.RootWindowOf, "XDefaultRootWindow");
    bind(table.CreateSimpleWindow, "XCreateSimpleWindow");
    bind(table.InternAtom, "XInternAtom");
    bind(table.ExtendedMaxRequestSize, "XExtendedMaxRequestSize");
    bind(table.MaxRequestSize, "XMaxRequestSize");
    bind(table.SetSelectionOwner, "XSetSelectionOwner");
    bind(table.GetSelectionOwner, "XGetSelectionOwner");
    bind(table.NextEvent, "XNextEvent");
    bind(table.ChangeProperty, "XChangeProperty");
    bind(table.SendEvent, "XSendEvent");
    bind(table.Flush, "XFlush");
    bind(table.SelectInput, "XSelectInput");
    bind(table.SetIOErrorHandler, "XSetIOErrorHandler");
    bind(table.SetErrorHandler, "XSetErrorHandler");
    return complete ? &table : nullptr;
  }();
  if (lib == nullptr) why = "the X11 library (libX11.so.6) cannot be loaded";
  return lib;
}

struct Atoms {
  Atom clipboard, targets, png, bmp, incr;
};

// One answer being sent in pieces: the requestor deletes the property to ask for the next.
struct Transfer {
  Window requestor;
  Atom property;
  Atom type;
  const std::vector<std::uint8_t>* data;
  std::size_t sent;
};

class SelectionOwner {
 public:
  SelectionOwner(const XLib& x, Display* display, const TClipboardImage& image)
      : x_(x), d_(display), image_(image) {
    window_ = x_.CreateSimpleWindow(d_, x_.RootWindowOf(d_), 0, 0, 1, 1, 0, 0, 0);
    atoms_ = {x_.InternAtom(d_, "CLIPBOARD", False), x_.InternAtom(d_, "TARGETS", False),
              x_.InternAtom(d_, "image/png", False), x_.InternAtom(d_, "image/bmp", False),
              x_.InternAtom(d_, "INCR", False)};
    long max_units = x_.ExtendedMaxRequestSize(d_);
    if (max_units == 0) max_units = x_.MaxRequestSize(d_);
    // Leave room for the request's own header.
    max_direct_ = static_cast<std::size_t>(max_units) * 4 / 2;
    if (max_direct_ > 256 * 1024) max_direct_ = 256 * 1024;
  }

  bool TakeSelection() {
    x_.SetSelectionOwner(d_, atoms_.clipboard, window_, CurrentTime);
    return x_.GetSelectionOwner(d_, atoms_.clipboard) == window_;
  }

  // Answers requests until another client owns the selection and every transfer has ended.
  void Serve() {
    bool owner = true;
    while (owner || !transfers_.empty()) {
      XEvent event;
      x_.NextEvent(d_, &event);
      switch (event.type) {
        case SelectionClear:
          owner = false;
          break;
        case SelectionRequest:
          if (owner) Answer(event.xselectionrequest);
          break;
        case PropertyNotify:
          if (event.xproperty.state == PropertyDelete) Continue(event.xproperty);
          break;
        default:
          break;
      }
    }
  }

 private:
  void Answer(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Old clients leave the property out and mean the target's name.
    const Atom property = request.property == None ? request.target : request.property;
    if (request.target == atoms_.targets) {
      Atom offered[] = {atoms_.targets, atoms_.png, atoms_.bmp};
      x_.ChangeProperty(d_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(offered), 3);
      reply.property = property;
    } else if (request.target == atoms_.png || request.target == atoms_.bmp) {
      const auto& data = request.target == atoms_.png ? image_.Png : image_.Bmp;
      if (!data.empty()) {
        Send(request.requestor, property, request.target, data);
        reply.property = property;
      }
    }
    x_.SendEvent(d_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    x_.Flush(d_);
  }

  void Send(Window requestor, Atom property, Atom type, const std::vector<std::uint8_t>& data) {
    if (data.size() <= max_direct_) {
      x_.ChangeProperty(d_, requestor, property, type, 8, PropModeReplace, data.data(),
                      static_cast<int>(data.size()));
      return;
    }
    // Announce the size; the requestor deletes the property, and each deletion asks for the
    // next piece. A piece of length 0 ends the transfer.
    x_.SelectInput(d_, requestor, PropertyChangeMask);
    long size = static_cast<long>(data.size());
    x_.ChangeProperty(d_, requestor, property, atoms_.incr, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&size), 1);
    transfers_.push_back({requestor, property, type, &data, 0});
  }

  void Continue(const XPropertyEvent& event) {
    for (std::size_t i = 0; i < transfers_.size(); ++i) {
      Transfer& t = transfers_[i];
      if (t.requestor != event.window || t.property != event.atom) continue;
      const std::size_t left = t.data->size() - t.sent;
      const std::size_t piece = left < kIncrChunkBytes ? left : kIncrChunkBytes;
      x_.ChangeProperty(d_, t.requestor, t.property, t.type, 8, PropModeReplace,
                      t.data->data() + t.sent, static_cast<int>(piece));
      t.sent += piece;
      if (piece == 0) {
        x_.SelectInput(d_, t.requestor, NoEventMask);
        transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(i));
      }
      x_.Flush(d_);
      return;
    }
  }

  const XLib& x_;
  Display* d_;
  const TClipboardImage& image_;
  Window window_ = 0;
  Atoms atoms_{};
  std::size_t max_direct_ = 0;
  std::vector<Transfer> transfers_;
};

// The owner process leaves quietly, without running the caller's exit handlers, when its
// display goes away.
int OnDisplayLost(Display*) { _exit(0); }
// A requestor may vanish in the middle of a transfer; its window errors do not matter.
int OnRequestError(Display*, XErrorEvent*) { return 0; }

// Runs in the detached owner process; never returns. Reports through `ready` whether it holds
// the selection.
[[noreturn]] void RunOwner(const XLib& x, const TClipboardImage& image, int ready) {
  x.SetIOErrorHandler(OnDisplayLost);
  x.SetErrorHandler(OnRequestError);
  Display* display = x.OpenDisplay(nullptr);
  char status = 0;
  if (display) {
    SelectionOwner owner(x, display, image);
    status = owner.TakeSelection() ? 1 : 0;
    [[maybe_unused]] ssize_t ignored = write(ready, &status, 1);
    close(ready);
    if (status) owner.Serve();
    x.CloseDisplay(display);
  } else {
    [[maybe_unused]] ssize_t ignored = write(ready, &status, 1);
  }
  _exit(0);
}

// The owner outlives the call and maybe the caller: it must not keep the caller's terminal,
// pipes or files open (a test runner waiting for the end of a pipe would wait for it).
void DetachDescriptors(int& ready) {
  // Move the pipe out of the way first: with a standard descriptor closed it could be 0 to 2.
  const int high = fcntl(ready, F_DUPFD, 64);
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
  }
  if (high >= 0 && dup2(high, 3) == 3) ready = 3;
  if (close_range(4, ~0u, 0) != 0) {
    const long max = sysconf(_SC_OPEN_MAX);
    for (int fd = 4; fd < (max > 0 ? max : 1024); ++fd) close(fd);
  }
}

}  // namespace

void CopyImageToClipboard(const TClipboardImage& image) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    throw EClipboardError("Cannot open clipboard: no X display (DISPLAY is not set).");
  }
  std::string why;
  const XLib* x = LoadXLib(why);
  if (x == nullptr) throw EClipboardError("Cannot open clipboard: " + why + ".");
  if (Display* probe = x->OpenDisplay(nullptr)) {
    x->CloseDisplay(probe);
  } else {
    throw EClipboardError(std::string("Cannot open clipboard: cannot connect to X display \"") +
                          name + "\".");
  }

  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) throw EClipboardError("Cannot open clipboard: " + ErrnoText());
  const pid_t first = fork();
  if (first < 0) {
    const std::string reason = ErrnoText();
    close(ready[0]);
    close(ready[1]);
    throw EClipboardError("Cannot open clipboard: " + reason);
  }
  if (first == 0) {
    // Fork twice so that the owner is adopted by init and never lingers as a zombie of ours.
    close(ready[0]);
    setsid();
    const pid_t owner = fork();
    if (owner != 0) _exit(owner < 0 ? 1 : 0);
    DetachDescriptors(ready[1]);
    RunOwner(*x, image, ready[1]);
  }
  close(ready[1]);
  while (waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
  }

  char status = 0;
  ssize_t got = 0;
  pollfd wait_for{ready[0], POLLIN, 0};
  int polled = 0;
  while ((polled = poll(&wait_for, 1, kOwnerStartMs)) < 0 && errno == EINTR) {
  }
  if (polled > 0) {
    while ((got = read(ready[0], &status, 1)) < 0 && errno == EINTR) {
    }
  }
  close(ready[0]);
  if (got != 1 || status != 1) {
    throw EClipboardError("Cannot open clipboard: the X server did not give us the selection.");
  }
}

}  // namespace pv

