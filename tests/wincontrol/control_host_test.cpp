// Plotvane.Draw sited on a form by a real OLE container: Wine's ATL host (an AtlAxWin window
// whose text is the ProgID). Each test builds a form with the container on it, reaches the
// control through AtlAxGetControl and drives its window with real window messages: the
// in-place window and its size, the window's pixels against the kept chart, the mouse events
// that reach a connected sink, the cursor, the window members, the About box over the form,
// drawing through IViewObject2, and that tearing the form down releases everything.
//
// Needs a display (scripts/test-wincontrol runs it under xvfb-run with Wine's X11 driver).
// PV_PLOTVANE_DLL names the DLL; the program registers it for the run and unregisters it after.
// With PV_SCREENSHOT set, the form is also written there as a BMP for the README.
//
// Sections: the module and the container; pixels; the event sink; tests.
#include <gtest/gtest.h>

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "com/Plotvane_h.h"
#include "win32_test_support.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The module and the container.

using AnyFn = void (*)();
using HresultFn = HRESULT(STDAPICALLTYPE*)();

struct TModule {
  HMODULE dll = nullptr;
  HMODULE atl = nullptr;
  HresultFn canUnloadNow = nullptr;
  HresultFn registerServer = nullptr;
  HresultFn unregisterServer = nullptr;
  BOOL(WINAPI* axWinInit)() = nullptr;
  HRESULT(WINAPI* axGetControl)(HWND, IUnknown**) = nullptr;

  TModule() {
    std::string path = "Plotvane.dll";
    if (const char* given = std::getenv("PV_PLOTVANE_DLL")) path = given;
    for (char& c : path) c = c == '/' ? '\\' : c;
    dll = LoadLibraryA(path.c_str());
    atl = LoadLibraryA("atl.dll");
    if (dll != nullptr) {
      canUnloadNow = reinterpret_cast<HresultFn>(Proc(dll, "DllCanUnloadNow"));
      registerServer = reinterpret_cast<HresultFn>(Proc(dll, "DllRegisterServer"));
      unregisterServer = reinterpret_cast<HresultFn>(Proc(dll, "DllUnregisterServer"));
    }
    if (atl != nullptr) {
      axWinInit = reinterpret_cast<BOOL(WINAPI*)()>(Proc(atl, "AtlAxWinInit"));
      axGetControl =
          reinterpret_cast<HRESULT(WINAPI*)(HWND, IUnknown**)>(Proc(atl, "AtlAxGetControl"));
    }
  }
  static AnyFn Proc(HMODULE module, const char* name) {
    return reinterpret_cast<AnyFn>(GetProcAddress(module, name));
  }
};

TModule& Module() {
  static TModule module;
  return module;
}

class OleEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    ASSERT_NE(Module().dll, nullptr) << "Plotvane.dll did not load";
    ASSERT_NE(Module().atl, nullptr) << "atl.dll did not load";
    ASSERT_EQ(Module().registerServer(), S_OK);
    ASSERT_TRUE(Module().axWinInit());
  }
  void TearDown() override {
    Module().unregisterServer();
    OleUninitialize();
  }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

template <typename T>
T* Query(IUnknown* unknown, REFIID iid) {
  T* out = nullptr;
  if (unknown == nullptr || FAILED(unknown->QueryInterface(iid, reinterpret_cast<void**>(&out)))) {
    return nullptr;
  }
  return out;
}

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr int kLeft = 12;
constexpr int kTop = 10;

const wchar_t* FormClass() {
  static const wchar_t* const name = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"PlotvaneTestForm";
    RegisterClassW(&wc);
    return wc.lpszClassName;
  }();
  return name;
}

// A form (a top-level window) with an ATL container on it hosting Plotvane.Draw.
class Form {
 public:
  Form() {
    // Room for the container to grow by the tests' resizes and stay on the form.
    RECT frame{0, 0, kWidth + 2 * kLeft + 60, kHeight + 2 * kTop + 60};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    form_ = CreateWindowExW(0, FormClass(), L"Form1", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    container_ = CreateWindowExW(0, L"AtlAxWin", L"Plotvane.Draw", WS_CHILD | WS_VISIBLE, kLeft,
                                 kTop, kWidth, kHeight, form_, nullptr, GetModuleHandleW(nullptr),
                                 nullptr);
    Pump();
    IUnknown* control = nullptr;
    if (container_ != nullptr && SUCCEEDED(Module().axGetControl(container_, &control))) {
      draw_ = Query<IPlotvane>(control, IID_IPlotvane);
      control->Release();
    }
  }
  ~Form() {
    Release();
    if (form_ != nullptr) DestroyWindow(form_);
    Pump();
  }
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Lets go of the test's own reference, leaving the container's.
  void Release() {
    if (draw_ != nullptr) draw_->Release();
    draw_ = nullptr;
  }
  void Destroy() {
    Release();
    DestroyWindow(form_);
    form_ = nullptr;
    Pump();
  }

  IPlotvane* Draw() const { return draw_; }
  HWND Container() const { return container_; }
  HWND FormWindow() const { return form_; }
  // The control's own window, found through IOleWindow.
  HWND Window() const {
    HWND window = nullptr;
    if (IOleInPlaceObject* inPlace = Query<IOleInPlaceObject>(draw_, IID_IOleInPlaceObject)) {
      inPlace->GetWindow(&window);
      inPlace->Release();
    }
    return window;
  }

 private:
  HWND form_ = nullptr;
  HWND container_ = nullptr;
  IPlotvane* draw_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Pixels: 0x00BBGGRR values, top row first.

struct TPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

// Reads a 32-bit top-down DIB section selected into `dc`'s memory DC.
TPixels ReadDib(int width, int height, const std::function<void(HDC)>& paint) {
  const BITMAPINFO info = pv::testing::TopDownDib32(width, height);
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, dib);
  paint(memory);
  GdiFlush();
  TPixels out;
  out.width = width;
  out.height = height;
  out.rgb.resize(static_cast<std::size_t>(width) * height);
  const auto* quads = static_cast<const std::uint32_t*>(bits);
  for (std::size_t i = 0; i < out.rgb.size(); ++i) out.rgb[i] = pv::testing::ColorRefOf(quads[i]);
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return out;
}

// The kept chart, through a bitmap handle of it.
TPixels KeptChart(IPlotvane* draw) {
  long handle = 0;
  if (FAILED(draw->BMPHandle(&handle))) return {};
  auto bitmap = reinterpret_cast<HBITMAP>(static_cast<std::intptr_t>(handle));
  BITMAP shape{};
  GetObjectW(bitmap, sizeof shape, &shape);
  TPixels out = ReadDib(shape.bmWidth, shape.bmHeight, [&](HDC dc) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(dc, 0, 0, shape.bmWidth, shape.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  });
  DeleteObject(bitmap);
  return out;
}

// What the window shows on the screen.
TPixels WindowPixels(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Pump();
  return ReadDib(client.right, client.bottom, [&](HDC dc) {
    HDC source = GetDC(window);
    BitBlt(dc, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
    ReleaseDC(window, source);
  });
}

// The count of pixels inside the chart that differ, and outside it those that are not `face`.
struct TDifference {
  long chart = 0;
  long outside = 0;
};

TDifference Compare(const TPixels& shown, const TPixels& chart, std::uint32_t face) {
  TDifference d;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      if (x < chart.width && y < chart.height) {
        d.chart += shown.At(x, y) != chart.At(x, y);
      } else {
        d.outside += shown.At(x, y) != face;
      }
    }
  }
  return d;
}

void DrawBars(IPlotvane* draw) {
  const struct {
    const wchar_t* name;
    double value;
    OLE_COLOR colour;
  } bars[] = {{L"North", 10, 0x0000FF}, {L"South", 30, 0x00C000}, {L"East", 20, 0xFF0000}};
  for (const auto& bar : bars) {
    BSTR name = SysAllocString(bar.name);
    draw->AddData(name, bar.value, bar.colour);
    SysFreeString(name);
  }
  draw->put_GraphType(dgtVBar);
  ASSERT_EQ(draw->DrawGraph(), S_OK);
  Pump();
}

// A point just inside the lowest pixel of `colour` in the chart: in its bar, not in the legend.
POINT Find(const TPixels& chart, std::uint32_t colour) {
  for (int y = chart.height - 1; y >= 0; --y) {
    for (int x = 0; x < chart.width; ++x) {
      if (chart.At(x, y) == colour) return POINT{x + 1, y - 2};
    }
  }
  return POINT{-1, -1};
}

// ---------------------------------------------------------------------------------------------
// The event sink: every Invoke recorded with its arguments in declaration order.

struct TEvent {
  DISPID id = 0;
  std::vector<VARIANT> args;
};

class Sink final
    : public pv::testing::TStackObject<IDispatch, IID_IDispatch, DIID_IPlotvaneEvents> {
 public:
  ~Sink() {
    for (TEvent& e : events) {
      for (VARIANT& v : e.args) VariantClear(&v);
    }
  }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                      UINT*) override {
    TEvent e;
    e.id = id;
    for (UINT i = params->cArgs; i-- > 0;) {
      VARIANT copy;
      VariantInit(&copy);
      VariantCopy(&copy, &params->rgvarg[i]);
      e.args.push_back(copy);
    }
    events.push_back(std::move(e));
    threads.push_back(GetCurrentThreadId());
    return S_OK;
  }

  std::vector<TEvent> events;
  std::vector<DWORD> threads;
};

}  // namespace

namespace {

// The value of an event argument as the 32 bits it carries.
std::uint32_t Bits(const VARIANT& v) {
  switch (v.vt) {
    case VT_I4:
      return static_cast<std::uint32_t>(v.lVal);
    case VT_UI4:
      return v.ulVal;
    case VT_I2:
      return static_cast<std::uint32_t>(static_cast<std::int32_t>(v.iVal));
    default:
      return 0xDEADBEEF;
  }
}

struct TMouseEvent {
  DISPID id;
  long button;  // -1: the event has no Button
  long shift;
  POINT at;
};

LPARAM At(POINT p) {
  return MAKELPARAM(p.x, p.y);
}

// Connects a sink through the connection point; Unadvise on destruction.
class Connection {
 public:
  Connection(IPlotvane* draw, Sink& sink) {
    if (auto* container =
            Query<IConnectionPointContainer>(draw, IID_IConnectionPointContainer)) {
      container->FindConnectionPoint(DIID_IPlotvaneEvents, &point_);
      container->Release();
    }
    if (point_ != nullptr) advised_ = SUCCEEDED(point_->Advise(&sink, &cookie_));
  }
  ~Connection() {
    if (advised_) point_->Unadvise(cookie_);
    if (point_ != nullptr) point_->Release();
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  bool Advised() const { return advised_; }

 private:
  IConnectionPoint* point_ = nullptr;
  DWORD cookie_ = 0;
  bool advised_ = false;
};

// A 32 x 32 monochrome cursor file with its hotspot at (hx, hy).
std::string WriteCursorFile(int hx, int hy) {
  char dir[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, dir);
  const std::string path = std::string(dir) + "plotvane-test.cur";
  std::vector<std::uint8_t> bytes;
  auto put16 = [&](int v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const std::uint32_t payload = 40 + 8 + 32 * 4 * 2;
  put16(0), put16(2), put16(1);                              // directory: a cursor, one image
  bytes.push_back(32), bytes.push_back(32), bytes.push_back(0), bytes.push_back(0);
  put16(hx), put16(hy), put32(payload), put32(22);           // hotspot, size, offset
  put32(40), put32(32), put32(64), put16(1), put16(1);        // header: 32 x (2 x 32), 1 bit
  for (int i = 0; i < 6; ++i) put32(0);
  put32(0x000000), put32(0xFFFFFF);                           // black, white
  for (int y = 0; y < 32; ++y) put32(y % 2 ? 0xFFFFFFFF : 0);  // colour rows
  for (int y = 0; y < 32; ++y) put32(y < 16 ? 0 : 0xFFFFFFFF);  // mask: the top half shows
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

HCURSOR CursorShown(HWND window) {
  SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return GetCursor();
}

// ---------------------------------------------------------------------------------------------
// Tests.

TEST(Sited, InPlaceActiveInAWindowOfTheContainersSize) {
  Form form;
  ASSERT_NE(form.Draw(), nullptr) << "the container did not create Plotvane.Draw";
  HWND window = form.Window();
  ASSERT_NE(window, nullptr) << "the control is not in-place active";
  EXPECT_EQ(GetParent(window), form.Container());
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_NE(GetClassLongPtrW(window, GCL_STYLE) & CS_DBLCLKS, 0u);
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, kWidth);
  EXPECT_EQ(client.bottom, kHeight);
  long width = 0, height = 0;
  form.Draw()->get_Width(&width);
  form.Draw()->get_Height(&height);
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);

  // The container is resized: the window follows, and so do Width and Height.
  MoveWindow(form.Container(), kLeft, kTop, 320, 200, TRUE);
  Pump();
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 200);
  form.Draw()->get_Width(&width);
  form.Draw()->get_Height(&height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 200);

  // Width and Height set by code resize the window.
  EXPECT_EQ(form.Draw()->put_Width(360), S_OK);
  EXPECT_EQ(form.Draw()->put_Height(250), S_OK);
  Pump();
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 360);
  EXPECT_EQ(client.bottom, 250);
  form.Draw()->get_Width(&width);
  EXPECT_EQ(width, 360);
  // Wine's container leaves its own window as it was; its next resize places the control again.
  MoveWindow(form.Container(), kLeft, kTop, 300, 180, TRUE);
  MoveWindow(form.Container(), kLeft, kTop, 320, 200, TRUE);
  Pump();
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 320);

  // The next drawing has the new size.
  DrawBars(form.Draw());
  const TPixels chart = KeptChart(form.Draw());
  EXPECT_EQ(chart.width, 320);
  EXPECT_EQ(chart.height, 200);

  // The extent a container reads is that size in HIMETRIC.
  IOleObject* ole = Query<IOleObject>(form.Draw(), IID_IOleObject);
  ASSERT_NE(ole, nullptr);
  SIZEL extent{};
  EXPECT_EQ(ole->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(extent.cx, MulDiv(320, 2540, GetDeviceCaps(screen, LOGPIXELSX)));
  EXPECT_EQ(extent.cy, MulDiv(200, 2540, GetDeviceCaps(screen, LOGPIXELSY)));
  ReleaseDC(nullptr, screen);
  DWORD status = 0;
  EXPECT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
  EXPECT_NE(status & OLEMISC_ACTIVATEWHENVISIBLE, 0u);
  EXPECT_NE(status & OLEMISC_SETCLIENTSITEFIRST, 0u);
  ole->Release();
}

TEST(Sited, TheWindowShowsTheKeptChartOnTheFaceColour) {
  Form form;
  ASSERT_NE(form.Draw(), nullptr);
  HWND window = form.Window();
  ASSERT_NE(window, nullptr);
  const std::uint32_t face = GetSysColor(COLOR_BTNFACE);

  // Before any drawing the window is the face colour only.
  TDifference before = Compare(WindowPixels(window), TPixels{}, face);
  EXPECT_EQ(before.outside, 0);

  DrawBars(form.Draw());
  const TPixels chart = KeptChart(form.Draw());
  ASSERT_EQ(chart.width, kWidth);
  ASSERT_EQ(chart.height, kHeight);
  TDifference d = Compare(WindowPixels(window), chart, face);
  EXPECT_EQ(d.chart, 0);
  EXPECT_EQ(d.outside, 0);

  // A larger window shows the chart unscaled at the top left and the face colour beyond it.
  MoveWindow(form.Container(), kLeft, kTop, kWidth + 40, kHeight + 30, TRUE);
  Pump();
  const TPixels shown = WindowPixels(window);
  ASSERT_EQ(shown.width, kWidth + 40);
  d = Compare(shown, chart, face);
  EXPECT_EQ(d.chart, 0);
  EXPECT_EQ(d.outside, 0);

  // A printed window (WM_PRINTCLIENT) is the same picture.
  const TPixels printed = ReadDib(shown.width, shown.height, [&](HDC dc) {
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  });
  d = Compare(printed, chart, face);
  EXPECT_EQ(d.chart, 0);
  EXPECT_EQ(d.outside, 0);

  // After ClearImage nothing of the chart is left.
  form.Draw()->ClearImage();
  Pump();
  EXPECT_EQ(Compare(WindowPixels(window), TPixels{}, face).outside, 0);
}

// The README's picture: a form hosting the control, as the screen shows it.
TEST(Screenshot, AFormHostingTheControl) {
  const char* shot = std::getenv("PV_SCREENSHOT");
  if (shot == nullptr || *shot == '\0') GTEST_SKIP() << "PV_SCREENSHOT is not set";
  Form form;
  ASSERT_NE(form.Draw(), nullptr);
  {
    BSTR title = SysAllocString(L"Sales by region");
    form.Draw()->put_Title(title);
    SysFreeString(title);
    DrawBars(form.Draw());
    RECT snug{0, 0, kWidth + 2 * kLeft, kHeight + 2 * kTop};
    AdjustWindowRect(&snug, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(form.FormWindow(), nullptr, 0, 0, snug.right - snug.left, snug.bottom - snug.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    RECT frame{};
    GetWindowRect(form.FormWindow(), &frame);
    RedrawWindow(form.FormWindow(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    Pump();
    Sleep(200);
    Pump();
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    const TPixels picture = ReadDib(w, h, [&](HDC dc) {
      HDC screen = GetDC(nullptr);
      BitBlt(dc, 0, 0, w, h, screen, frame.left, frame.top, SRCCOPY);
      ReleaseDC(nullptr, screen);
    });
    // A plain 24-bit BMP, bottom row first.
    const int stride = (w * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> file(54 + static_cast<std::size_t>(stride) * h);
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
      for (int i = 0; i < n; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    file[0] = 'B', file[1] = 'M';
    put(2, static_cast<std::uint32_t>(file.size()), 4), put(10, 54, 4), put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(w), 4), put(22, static_cast<std::uint32_t>(h), 4);
    put(26, 1, 2), put(28, 24, 2);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::uint32_t c = picture.At(x, y);
        const std::size_t at = 54 + static_cast<std::size_t>(h - 1 - y) * stride + x * 3;
        file[at] = static_cast<std::uint8_t>(c >> 16);
        file[at + 1] = static_cast<std::uint8_t>(c >> 8);
        file[at + 2] = static_cast<std::uint8_t>(c);
      }
    }
    std::ofstream(shot, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
}

TEST(Sited, MouseMessagesFireEventsInPixelsAndGraphUnits) {
  Form form;
  IPlotvane* draw = form.Draw();
  ASSERT_NE(draw, nullptr);
  HWND window = form.Window();
  ASSERT_NE(window, nullptr);
  DrawBars(draw);
  const TPixels chart = KeptChart(draw);
  const POINT red = Find(chart, 0x0000FF);
  POINT green = Find(chart, 0x00C000);
  green.y -= 60;  // higher up the tallest bar, so the two points differ in both directions
  ASSERT_GE(red.x, 0);
  ASSERT_GE(green.x, 0);
  ASSERT_NE(red.x, green.x);
  ASSERT_EQ(chart.At(red.x, red.y), 0x0000FFu);
  ASSERT_EQ(chart.At(green.x, green.y), 0x00C000u);

  Sink sink;
  {
    Connection connection(draw, sink);
    ASSERT_TRUE(connection.Advised());
    // A press, a move with Ctrl and the left button held, the release: then a double click.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(red));
    SendMessageW(window, WM_MOUSEMOVE, MK_CONTROL | MK_LBUTTON, At(green));
    SendMessageW(window, WM_LBUTTONUP, 0, At(green));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(red));
    SendMessageW(window, WM_LBUTTONUP, 0, At(red));
    SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, At(red));
    SendMessageW(window, WM_LBUTTONUP, 0, At(red));
    // The right button with Shift, the middle button with Ctrl.
    SendMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, At(green));
    SendMessageW(window, WM_RBUTTONUP, MK_SHIFT, At(green));
    SendMessageW(window, WM_MBUTTONDOWN, MK_MBUTTON | MK_CONTROL, At(red));
    SendMessageW(window, WM_MBUTTONUP, MK_CONTROL, At(red));
  }
  EXPECT_EQ(GetCapture(), nullptr) << "the capture outlived the release";

  const TMouseEvent expected[] = {
      {3, 1, 1, red},   {1, -1, 17, green}, {4, 0, 0, {}},     {2, 1, 0, green},
      {3, 1, 1, red},   {4, 0, 0, {}},      {2, 1, 0, red},    {5, 0, 0, {}},
      {3, 1, 1, red},   {2, 1, 0, red},     {3, 2, 10, green}, {2, 2, 8, green},
      {3, 4, 20, red},  {2, 4, 16, red},
  };
  ASSERT_EQ(sink.events.size(), std::size(expected));
  double yOffset = 0, yPixels = 0, xOffset = 0;
  long originX = 0, originY = 0;
  draw->get_YOffset(&yOffset);
  draw->get_XOffset(&xOffset);
  draw->get_YPixelsPerUnit(&yPixels);
  draw->get_OriginX(&originX);
  draw->get_OriginY(&originY);
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    const TMouseEvent& want = expected[i];
    const TEvent& got = sink.events[i];
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(sink.threads[i], GetWindowThreadProcessId(window, nullptr));
    if (want.id == 4 || want.id == 5) {
      EXPECT_TRUE(got.args.empty());
      continue;
    }
    const std::size_t first = want.button >= 0 ? 1 : 0;
    ASSERT_EQ(got.args.size(), first + 6);
    if (want.button >= 0) {
      EXPECT_EQ(Bits(got.args[0]), static_cast<std::uint32_t>(want.button));
    }
    EXPECT_EQ(Bits(got.args[first]), static_cast<std::uint32_t>(want.shift));
    EXPECT_EQ(Bits(got.args[first + 1]), static_cast<std::uint32_t>(want.at.x));
    EXPECT_EQ(Bits(got.args[first + 2]), static_cast<std::uint32_t>(want.at.y));
    ASSERT_EQ(got.args[first + 3].vt, VT_R4);
    ASSERT_EQ(got.args[first + 4].vt, VT_R4);
    // The engine's graph units: offset plus pixels from the origin over pixels per unit, y
    // growing upwards. Vertical bars have no x scale, so x counts one unit per pixel.
    const float gx = static_cast<float>(xOffset + (want.at.x - originX));
    const float gy = static_cast<float>(yOffset - (want.at.y - originY) / yPixels);
    EXPECT_EQ(got.args[first + 3].fltVal, gx);
    EXPECT_EQ(got.args[first + 4].fltVal, gy);
    EXPECT_EQ(Bits(got.args[first + 5]), chart.At(want.at.x, want.at.y));
  }
}

TEST(Sited, OutsideTheChartAMoveReportsNoPixelAndAReleaseBlack) {
  Form form;
  ASSERT_NE(form.Draw(), nullptr);
  HWND window = form.Window();
  DrawBars(form.Draw());
  MoveWindow(form.Container(), kLeft, kTop, kWidth + 40, kHeight + 30, TRUE);
  Pump();
  Sink sink;
  {
    Connection connection(form.Draw(), sink);
    const POINT beyond{kWidth + 10, kHeight + 5};
    SendMessageW(window, WM_MOUSEMOVE, 0, At(beyond));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(beyond));
    SendMessageW(window, WM_LBUTTONUP, 0, At(beyond));
  }
  ASSERT_EQ(sink.events.size(), 4u);  // move, down, click, up
  EXPECT_EQ(Bits(sink.events[0].args[5]), 0xFFFFFFFFu);
  EXPECT_EQ(Bits(sink.events[1].args[6]), 0xFFFFFFFFu);
  EXPECT_EQ(sink.events[2].id, 4);
  EXPECT_EQ(Bits(sink.events[3].args[6]), 0u);
}

// Mouse messages carry Shift and Ctrl; Alt is read from the keyboard state of the moment.
TEST(Sited, AltComesFromTheKeyboardState) {
  Form form;
  ASSERT_NE(form.Draw(), nullptr);
  HWND window = form.Window();
  DrawBars(form.Draw());
  BYTE keys[256] = {};
  ASSERT_TRUE(GetKeyboardState(keys));
  Sink sink;
  {
    Connection connection(form.Draw(), sink);
    keys[VK_MENU] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(window, WM_MOUSEMOVE, MK_SHIFT | MK_RBUTTON, MAKELPARAM(20, 30));
    keys[VK_MENU] = 0;
    SetKeyboardState(keys);
    SendMessageW(window, WM_MOUSEMOVE, MK_SHIFT | MK_RBUTTON, MAKELPARAM(20, 30));
  }
  ASSERT_EQ(sink.events.size(), 2u);
  EXPECT_EQ(Bits(sink.events[0].args[0]), 8u + 32u + 2u);
  EXPECT_EQ(Bits(sink.events[1].args[0]), 8u + 2u);
}

TEST(Sited, AddCursorAndCursorChangeTheWindowsCursor) {
  Form form;
  IPlotvane* draw = form.Draw();
  ASSERT_NE(draw, nullptr);
  HWND window = form.Window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CursorShown(window), LoadCursorA(nullptr, IDC_ARROW));

  const std::string path = WriteCursorFile(5, 9);
  BSTR file = SysAllocString(std::wstring(path.begin(), path.end()).c_str());
  EXPECT_EQ(draw->AddCursor(7, file), S_OK);
  SysFreeString(file);
  EXPECT_EQ(draw->put_Cursor(7), S_OK);
  short cursor = 0;
  draw->get_Cursor(&cursor);
  EXPECT_EQ(cursor, 7);
  HCURSOR shown = CursorShown(window);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(shown, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 5u);
  EXPECT_EQ(info.yHotspot, 9u);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);

  // A standard cursor by its negative index; a file that is no cursor changes nothing.
  draw->put_Cursor(-21);
  EXPECT_EQ(CursorShown(window), LoadCursorA(nullptr, IDC_HAND));
  BSTR missing = SysAllocString(L"Z:\\no\\such\\file.cur");
  EXPECT_EQ(draw->AddCursor(8, missing), S_OK);
  SysFreeString(missing);
  draw->put_Cursor(8);
  EXPECT_EQ(CursorShown(window), LoadCursorA(nullptr, IDC_ARROW));
  DeleteFileA(path.c_str());
}

TEST(Sited, EnabledAndVisibleActOnTheWindow) {
  Form form;
  IPlotvane* draw = form.Draw();
  ASSERT_NE(draw, nullptr);
  HWND window = form.Window();
  ASSERT_NE(window, nullptr);
  draw->put_Enabled(VARIANT_FALSE);
  EXPECT_FALSE(IsWindowEnabled(window));
  VARIANT_BOOL value = VARIANT_TRUE;
  draw->get_Enabled(&value);
  EXPECT_EQ(value, VARIANT_FALSE);
  draw->put_Enabled(VARIANT_TRUE);
  EXPECT_TRUE(IsWindowEnabled(window));
  draw->put_Visible(VARIANT_FALSE);
  EXPECT_FALSE(IsWindowVisible(window));
  draw->put_Visible(VARIANT_TRUE);
  EXPECT_TRUE(IsWindowVisible(window));
}

TEST(Sited, AboutBoxShowsTheProductOverTheForm) {
  Form form;
  ASSERT_NE(form.Draw(), nullptr);
  std::wstring product, bits, button;
  HWND owner = nullptr;
  bool found = false;
  std::thread closer([&] {
    for (int i = 0; i < 200 && !found; ++i) {
      if (HWND dialog = FindWindowW(nullptr, L"About Plotvane")) {
        Sleep(100);  // let the dialog become active
        wchar_t text[64] = {};
        GetDlgItemTextW(dialog, 101, text, 64);
        product = text;
        GetDlgItemTextW(dialog, 102, text, 64);
        bits = text;
        GetDlgItemTextW(dialog, IDOK, text, 64);
        button = text;
        owner = GetWindow(dialog, GW_OWNER);
        found = true;
        PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
      }
      Sleep(50);
    }
  });
  const HRESULT hr = form.Draw()->AboutBox();
  closer.join();
  ASSERT_TRUE(found) << "no About dialog appeared (" << std::hex << hr << ")";
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(product, L"Plotvane 2.0");
  // The DLL of this process's word size: a 32-bit container loads the 32-bit one.
  EXPECT_EQ(bits, sizeof(void*) == 8 ? L"64 bit" : L"32 bit");
  EXPECT_EQ(button, L"OK");
  EXPECT_EQ(owner, form.FormWindow());
  EXPECT_NE(form.Window(), nullptr) << "the control left its container";
}

// IViewObject2::Draw paints the same picture on any device context, sited or not.
TEST(ViewObject, DrawIntoAMemoryDcGivesTheKeptChart) {
  IPlotvane* unsited = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_Draw, nullptr, CLSCTX_INPROC_SERVER, IID_IPlotvane,
                             reinterpret_cast<void**>(&unsited)),
            S_OK);
  Form form;
  ASSERT_NE(form.Draw(), nullptr);
  for (IPlotvane* draw : {unsited, form.Draw()}) {
    DrawBars(draw);
    const TPixels chart = KeptChart(draw);
    IViewObject2* view = Query<IViewObject2>(draw, IID_IViewObject2);
    ASSERT_NE(view, nullptr);
    SIZEL extent{};
    EXPECT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent), S_OK);
    EXPECT_GT(extent.cx, 0);
    const RECTL bounds{0, 0, chart.width, chart.height};
    HRESULT hr = E_FAIL;
    const TPixels drawn = ReadDib(chart.width, chart.height, [&](HDC dc) {
      hr = view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr,
                      nullptr, 0);
    });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Compare(drawn, chart, 0).chart, 0);
    EXPECT_EQ(view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, GetDC(nullptr), &bounds,
                         nullptr, nullptr, 0),
              DV_E_DVASPECT);
    view->Release();
  }
  unsited->Release();
}

// Persistence: hosts create controls through InitNew and save them; nothing is kept.
TEST(Persistence, InitNewLoadAndSaveSucceed) {
  IPlotvane* draw = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_Draw, nullptr, CLSCTX_INPROC_SERVER, IID_IPlotvane,
                             reinterpret_cast<void**>(&draw)),
            S_OK);
  auto* stream = Query<IPersistStreamInit>(draw, IID_IPersistStreamInit);
  auto* bag = Query<IPersistPropertyBag>(draw, IID_IPersistPropertyBag);
  ASSERT_NE(stream, nullptr);
  ASSERT_NE(bag, nullptr);
  CLSID clsid{};
  EXPECT_EQ(stream->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_Draw));
  EXPECT_EQ(stream->InitNew(), S_OK);
  EXPECT_EQ(bag->InitNew(), S_OK);
  IStream* memory = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &memory), S_OK);
  EXPECT_EQ(stream->Save(memory, TRUE), S_OK);
  LARGE_INTEGER start{};
  memory->Seek(start, STREAM_SEEK_SET, nullptr);
  EXPECT_EQ(stream->Load(memory), S_OK);
  memory->Release();
  stream->Release();
  bag->Release();
  draw->Release();
}

// A view sink that counts the changes it hears of.
class ViewSink final
    : public pv::testing::TStackObject<IAdviseSinkEx, IID_IAdviseSink, IID_IAdviseSinkEx> {
 public:
  STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM*) override {}
  STDMETHODIMP_(void) OnViewChange(DWORD aspect, LONG) override {
    if (aspect == DVASPECT_CONTENT) ++changes;
  }
  STDMETHODIMP_(void) OnRename(IMoniker*) override {}
  STDMETHODIMP_(void) OnSave() override {}
  STDMETHODIMP_(void) OnClose() override {}
  STDMETHODIMP_(void) OnViewStatusChange(DWORD) override {}

  int changes = 0;
};

// IQuickActivate: the site, the view sink and the event sink in one call.
TEST(QuickActivate, ConnectsTheEventSinkAndReportsTheStatus) {
  IPlotvane* draw = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_Draw, nullptr, CLSCTX_INPROC_SERVER, IID_IPlotvane,
                             reinterpret_cast<void**>(&draw)),
            S_OK);
  auto* quick = Query<IQuickActivate>(draw, IID_IQuickActivate);
  ASSERT_NE(quick, nullptr);
  Sink sink;
  ViewSink view;
  QACONTAINER container{};
  container.cbSize = sizeof container;
  container.pUnkEventSink = &sink;
  container.pAdviseSink = &view;
  QACONTROL control{};
  control.cbSize = sizeof control;
  EXPECT_EQ(quick->QuickActivate(&container, &control), S_OK);
  EXPECT_NE(control.dwEventCookie, 0u);
  DWORD status = 0;
  auto* ole = Query<IOleObject>(draw, IID_IOleObject);
  ole->GetMiscStatus(DVASPECT_CONTENT, &status);
  EXPECT_EQ(control.dwMiscStatus, status);
  EXPECT_GT(sink.refs, 1u);
  QACONTAINER small{};
  small.cbSize = 4;
  EXPECT_EQ(quick->QuickActivate(&small, &control), E_INVALIDARG);
  // A new chart and a cleared one are changes of the view.
  DrawBars(draw);
  EXPECT_EQ(view.changes, 1);
  draw->ClearImage();
  EXPECT_EQ(view.changes, 2);
  ole->Release();
  quick->Release();
  draw->Release();
  EXPECT_EQ(sink.refs, 1u);
  EXPECT_EQ(view.refs, 1u);
}

// What containers read from the registry to offer the control, and that it all goes again.
std::wstring RegistryText(const std::wstring& key) {
  wchar_t value[MAX_PATH * 2] = {};
  LONG size = sizeof value;
  if (RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), value, &size) != ERROR_SUCCESS) {
    return L"<missing>";
  }
  return value;
}

TEST(Registration, TheControlMarksComeAndGo) {
  wchar_t guid[40] = {};
  StringFromGUID2(CLSID_Draw, guid, 40);
  const std::wstring cls = std::wstring(L"CLSID\\") + guid;
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(Module().dll, module, MAX_PATH);
  DWORD status = 0;
  {
    IPlotvane* draw = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Draw, nullptr, CLSCTX_INPROC_SERVER, IID_IPlotvane,
                               reinterpret_cast<void**>(&draw)),
              S_OK);
    auto* ole = Query<IOleObject>(draw, IID_IOleObject);
    ole->GetMiscStatus(DVASPECT_CONTENT, &status);
    ole->Release();
    draw->Release();
  }
  const std::wstring present[][2] = {
      {cls + L"\\Control", L""},
      {cls + L"\\MiscStatus\\1", std::to_wstring(status)},
      {cls + L"\\ToolboxBitmap32", std::wstring(module) + L",1"},
      {cls + L"\\Implemented Categories\\{40FC6ED4-2438-11CF-A3DB-080036F12502}", L""},
  };
  for (const auto& row : present) EXPECT_EQ(RegistryText(row[0]), row[1]) << row[0];
  EXPECT_NE(RegistryText(cls + L"\\Verb\\0"), L"<missing>");

  // The toolbox bitmap is a resource of the DLL.
  auto* bitmap = static_cast<HBITMAP>(
      LoadImageW(Module().dll, MAKEINTRESOURCEW(1), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_NE(bitmap, nullptr);
  BITMAP shape{};
  GetObjectW(bitmap, sizeof shape, &shape);
  EXPECT_EQ(shape.bmWidth, 16);
  EXPECT_EQ(shape.bmHeight, 15);
  DeleteObject(bitmap);

  // Unregistering removes the class whole; registering again brings it back for the rest.
  ASSERT_EQ(Module().unregisterServer(), S_OK);
  EXPECT_EQ(RegistryText(cls), L"<missing>");
  EXPECT_EQ(RegistryText(L"Plotvane.Draw"), L"<missing>");
  ASSERT_EQ(Module().registerServer(), S_OK);
  EXPECT_EQ(RegistryText(cls + L"\\Control"), L"");
}

// Last: with every form gone, nothing of the DLL is alive.
TEST(Teardown, DestroyingTheFormReleasesTheControl) {
  Sink sink;
  {
    Form form;
    ASSERT_NE(form.Draw(), nullptr);
    DrawBars(form.Draw());
    IConnectionPointContainer* container =
        Query<IConnectionPointContainer>(form.Draw(), IID_IConnectionPointContainer);
    IConnectionPoint* point = nullptr;
    container->FindConnectionPoint(DIID_IPlotvaneEvents, &point);
    container->Release();
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    point->Release();
    EXPECT_GT(sink.refs, 1u);
    HWND window = form.Window();
    form.Destroy();
    EXPECT_FALSE(IsWindow(window));
  }
  Pump();
  // The control let go of its sink: it was destroyed with the container.
  EXPECT_EQ(sink.refs, 1u);
  EXPECT_EQ(Module().canUnloadNow(), S_OK);
}

}  // namespace
