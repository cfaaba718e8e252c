// The real-window harness: the X server, the window manager and the program of one test, and what the
// test does with them. Windows, pointer moves, pings and pictures go over one X connection of the test's own
// (xcb), so a sweep of thousands of points costs no process per point; clicks and keys go through xdotool,
// whose XTest input is what a person's pointer and keyboard give.
#include "guitest.h"

#include <QImage>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace guitest {

namespace fs = std::filesystem;

// ---- the test's own X connection

class XConnection {
 public:
  explicit XConnection(const std::string& display) {
    c_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c_)) return;
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    // The answers to pings go to the root window, to whoever listens for its structure.
    uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, screen_->root, XCB_CW_EVENT_MASK, &mask);
    // A window of our own whose property changes tell the server's time.
    clock_ = xcb_generate_id(c_);
    uint32_t own = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, clock_, screen_->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &own);
    xcb_flush(c_);
  }
  ~XConnection() {
    if (c_) xcb_disconnect(c_);
  }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  bool ok() const { return c_ && !xcb_connection_has_error(c_) && screen_; }
  Window root() const { return screen_->root; }
  int width() const { return screen_->width_in_pixels; }
  int height() const { return screen_->height_in_pixels; }

  xcb_atom_t atom(const char* name) {
    auto reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(reply);
    return a;
  }

  // The 32-bit items of a property (windows, cardinals); empty when it is not there.
  std::vector<uint32_t> cardinals(Window w, const char* property, xcb_atom_t type) {
    std::vector<uint32_t> out;
    auto reply = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, atom(property), type, 0, 4096), nullptr);
    if (reply && reply->format == 32) {
      auto* v = static_cast<uint32_t*>(xcb_get_property_value(reply));
      out.assign(v, v + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return out;
  }

  std::string text(Window w, const char* property, xcb_atom_t type) {
    std::string out;
    auto reply = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, atom(property), type, 0, 4096), nullptr);
    if (reply && reply->format == 8)
      out.assign(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    free(reply);
    return out;
  }

  std::string title(Window w) {
    std::string t = text(w, "_NET_WM_NAME", atom("UTF8_STRING"));
    return t.empty() ? text(w, "WM_NAME", XCB_ATOM_STRING) : t;
  }

  bool viewable(Window w) {
    auto reply = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
    bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return shown;
  }

  Rect geometry(Window w) {
    Rect r;
    auto g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    auto t = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root(), 0, 0), nullptr);
    if (g && t) r = {t->dst_x, t->dst_y, g->width, g->height};
    free(g);
    free(t);
    return r;
  }

  // The windows the window manager manages, oldest first.
  std::vector<Window> clients() { return cardinals(root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW); }

  Window active() {
    std::vector<uint32_t> a = cardinals(root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return a.empty() ? 0 : a[0];
  }

  bool managerRuns() { return !cardinals(root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty(); }

  // Moves the pointer as a person would: the server sends the motion and the crossings it makes.
  void warp(Point p) {
    xcb_warp_pointer(c_, XCB_NONE, root(), 0, 0, 0, 0, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
    xcb_flush(c_);
  }

  // The server's time now (what a ping carries: the client takes it as the time of its latest event).
  uint32_t serverTime() {
    const xcb_atom_t a = atom("_KV_TIME");
    xcb_change_property(c_, XCB_PROP_MODE_APPEND, clock_, a, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(c_);
    while (xcb_generic_event_t* ev = xcb_wait_for_event(c_)) {
      uint32_t time = 0;
      if ((ev->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
        auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
        if (p->window == clock_ && p->atom == a) time = p->time;
      }
      free(ev);
      if (time) return time;
    }
    return XCB_CURRENT_TIME;
  }

  enum class Ping { Answered, Silent, Gone };

  // Sends W's client a window manager's ping and waits up to MS milliseconds for its answer. A client
  // answers on its event loop, after every event sent before the ping: an answer also means those are done.
  // Gone: W went (a window closing as it was pinged) before it could answer.
  Ping ping(Window w, int ms) {
    // W's going is reported to us too.
    uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
    const uint32_t serial = serverTime();
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = atom("WM_PROTOCOLS");
    e.data.data32[0] = atom("_NET_WM_PING");
    e.data.data32[1] = serial;
    e.data.data32[2] = w;
    xcb_send_event(c_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
    const xcb_atom_t pingAtom = e.data.data32[0];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
        std::optional<Ping> result;
        const int type = ev->response_type & 0x7f;
        if (type == XCB_CLIENT_MESSAGE) {
          auto* m = reinterpret_cast<xcb_client_message_event_t*>(ev);
          if (m->data.data32[0] == pingAtom && m->data.data32[1] == serial && m->data.data32[2] == w)
            result = Ping::Answered;
        } else if (type == XCB_DESTROY_NOTIFY) {
          if (reinterpret_cast<xcb_destroy_notify_event_t*>(ev)->window == w) result = Ping::Gone;
        } else if (type == 0) {
          // An error: the window was gone before the ping was sent.
          auto* error = reinterpret_cast<xcb_generic_error_t*>(ev);
          if (error->error_code == XCB_WINDOW) result = Ping::Gone;
        }
        free(ev);
        if (result) return *result;
      }
      if (xcb_connection_has_error(c_)) return Ping::Silent;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return Ping::Silent;
      pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(left.count()));
    }
  }

  bool picture(const std::string& file) {
    auto reply = xcb_get_image_reply(
        c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root(), 0, 0, screen_->width_in_pixels,
                          screen_->height_in_pixels, ~0u),
        nullptr);
    if (!reply) return false;
    // A 24-bit screen holds 32 bits a pixel, blue first: Qt's RGB32 on this machine's byte order.
    QImage image(xcb_get_image_data(reply), screen_->width_in_pixels, screen_->height_in_pixels,
                 QImage::Format_RGB32);
    bool saved = image.copy().save(QString::fromStdString(file), "PNG");
    free(reply);
    return saved;
  }

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  xcb_window_t clock_ = 0;
};

// ---- the test

namespace {

// Qt's warnings that tell of a fault a person meets as a crash or a misplaced window: recursion (a handler
// that runs itself again), and widgets shown as windows without the window that should hold them.
const std::regex& badWarning() {
  static const std::regex r(R"(recursi|without a parent|no parent window|transient parent|must be a top.?level)",
                            std::regex::icase);
  return r;
}

std::string safeName(std::string s) {
  for (char& c : s)
    if (!isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
  return s;
}

}  // namespace

GuiTest::GuiTest() = default;
GuiTest::~GuiTest() = default;

void GuiTest::SetUp() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  out_ = std::string(KV_BINARY_DIR) + "/tests/gui/out/" + safeName(std::string(info->test_suite_name()) + "." + info->name());
  fs::remove_all(out_);
  fs::create_directories(out_);
  log_ = out_ + "/kelvane.log";
  keep_ = std::getenv("KV_GUI_KEEP") && *std::getenv("KV_GUI_KEEP");

  char tmpl[] = "/tmp/kv_gui_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  work_ = tmpl;
  home_ = work_ + "/install";
  fs::copy(KV_INSTALL_DIR, home_, fs::copy_options::recursive);
  fs::create_directories(work_ + "/home");
  fs::create_directories(work_ + "/run");
  fs::permissions(work_ + "/run", fs::perms::owner_all);
  std::ifstream in(home_ + "/ADMIN-PASSWORD.txt");
  std::getline(in, password_);
  ASSERT_FALSE(password_.empty()) << "the installation copy has no ADMIN-PASSWORD.txt";

  // The server picks a free display itself and says which on the descriptor given (here its output).
  kvtest::RunOptions quiet;
  quiet.errors = false;
  xvfb_ = std::make_unique<kvtest::BackgroundProgram>(
      "Xvfb", std::vector<std::string>{"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1600x1200x24"}, quiet);
  ASSERT_TRUE(xvfb_->started()) << xvfb_->problem();
  const std::string number = xvfb_->readLine();
  ASSERT_FALSE(number.empty()) << "Xvfb did not start: " << xvfb_->how();
  display_ = std::stoi(number);
  std::printf("[ gui      ] display :%d, pictures and log in %s\n", display_, out_.c_str());
  x_ = std::make_unique<XConnection>(":" + number);
  ASSERT_TRUE(x_->ok()) << "cannot connect to display :" << number;

  kvtest::RunOptions wm;
  wm.env = environment();
  wm.log = out_ + "/openbox.log";
  wm_ = std::make_unique<kvtest::BackgroundProgram>("openbox", std::vector<std::string>{"--sm-disable"}, wm);
  ASSERT_TRUE(wm_->started()) << wm_->problem();
  ASSERT_TRUE(waitFor([&] { return x_->managerRuns() || wm_->ended(); })) << "openbox did not start";
  ASSERT_FALSE(wm_->ended()) << "openbox ended: " << wm_->how();
}

void GuiTest::TearDown() {
  // A crash or a bad warning fails the test even where it did not look.
  if (program_ && program_->ended() && program_->signal())
    ADD_FAILURE() << "the program ended with " << program_->how();
  std::vector<std::string> bad = badWarnings();
  for (size_t i = logSeen_; i < bad.size(); ++i) ADD_FAILURE() << "the program warned: " << bad[i];
  const bool failed = HasFailure();
  if (failed && x_ && x_->ok()) shot("failure");
  if (program_) program_->stop();
  program_.reset();
  if (wm_) wm_->stop();
  x_.reset();
  if (xvfb_) xvfb_->stop();
  // With KV_GUI_KEEP the installation copy stays too (the program's files, a core dump).
  if (!work_.empty() && !keep_) fs::remove_all(work_);
  if (failed || keep_) {
    std::printf("[ gui      ] kept: %s (the screen at the end: failure.png; the program's log: kelvane.log)\n",
                out_.c_str());
    if (keep_) std::printf("[ gui      ] kept: %s (the installation copy and the program's home)\n", work_.c_str());
  } else {
    fs::remove_all(out_);
  }
}

std::vector<std::string> GuiTest::environment() const {
  return {"DISPLAY=:" + std::to_string(display_), "HOME=" + work_ + "/home", "XDG_RUNTIME_DIR=" + work_ + "/run",
          "XDG_CONFIG_HOME=" + work_ + "/home/.config", "QT_QPA_PLATFORM=xcb",
          // No session bus of the machine's: the program's service stays to itself.
          "DBUS_SESSION_BUS_ADDRESS=unix:path=" + work_ + "/run/no-bus"};
}

// ---- the program

bool GuiTest::start(const std::vector<std::string>& args) {
  kvtest::RunOptions o;
  o.env = environment();
  o.unset = {"WAYLAND_DISPLAY", "KV_PASSWORD", "QT_QPA_PLATFORMTHEME"};
  o.env.push_back("KV_WIDGET_PROBE=" + probePath());
  o.log = log_;
  o.dir = home_;
  std::vector<std::string> all{"--home", home_};
  all.insert(all.end(), args.begin(), args.end());
  program_ = std::make_unique<kvtest::BackgroundProgram>(kvtest::BuiltProgram{KV_BINARY_DIR "/bin/kelvane"}, all, o);
  if (!program_->started()) {
    ADD_FAILURE() << program_->problem();
    return false;
  }
  return true;
}

bool GuiTest::logOn() {
  Window login = window("User Login");
  if (!login) return false;
  main_ = login;
  if (!activate(login)) {
    ADD_FAILURE() << "the User Login window does not get the keyboard";
    return false;
  }
  // The user id box has the keyboard when the window opens.
  key("ctrl+a");
  type("ADMIN");
  key("Tab");
  type(password_);
  key("Return");
  if (!waitGone(login)) {
    ADD_FAILURE() << "the User Login window stays after OK";
    return false;
  }
  main_ = 0;
  return running();
}

bool GuiTest::startLoggedOn(const std::vector<std::string>& args) {
  if (!start(args) || !logOn()) return false;
  main_ = windowMatching("^Request Manager");
  return main_ != 0;
}

bool GuiTest::running() { return program_ && program_->started() && !program_->ended(); }

std::string GuiTest::ended() { return program_ && program_->ended() ? program_->how() : std::string(); }

void GuiTest::pause() {
  // A little time for the program, cut short when it ends.
  if (running())
    program_->waitEnd(20);
  else
    ::poll(nullptr, 0, 20);
}

bool GuiTest::waitFor(const std::function<bool()>& condition, int tries) {
  for (int i = 0; i < tries; ++i) {
    if (condition()) return true;
    if (program_ && program_->ended()) return condition();
    pause();
  }
  return false;
}

// ---- windows

std::vector<Window> GuiTest::windows(const std::string& pattern) {
  std::vector<Window> out;
  if (!running()) return out;
  const std::regex r(pattern);
  const uint32_t pid = static_cast<uint32_t>(program_->pid());
  for (Window w : x_->clients()) {
    std::vector<uint32_t> owner = x_->cardinals(w, "_NET_WM_PID", XCB_ATOM_CARDINAL);
    if (owner.empty() || owner[0] != pid || !x_->viewable(w)) continue;
    if (std::regex_search(x_->title(w), r)) out.push_back(w);
  }
  return out;
}

Window GuiTest::findWindow(const std::string& titleText, int tries) {
  Window found = 0;
  waitFor(
      [&] {
        if (!running()) return false;
        const uint32_t pid = static_cast<uint32_t>(program_->pid());
        for (Window w : x_->clients()) {
          std::vector<uint32_t> owner = x_->cardinals(w, "_NET_WM_PID", XCB_ATOM_CARDINAL);
          if (!owner.empty() && owner[0] == pid && x_->viewable(w) && x_->title(w) == titleText) found = w;
        }
        return found != 0;
      },
      tries);
  return found;
}

// What a failure to find a window adds: the windows shown instead, or how the program ended.
std::string GuiTest::shownInstead() {
  if (!running()) return "; the program ended: " + ended();
  std::string shown;
  for (Window o : windows()) shown += " \"" + x_->title(o) + "\"";
  return "; shown:" + (shown.empty() ? std::string(" none") : shown);
}

Window GuiTest::windowMatching(const std::string& pattern) {
  Window found = 0;
  waitFor([&] {
    std::vector<Window> all = windows(pattern);
    found = all.empty() ? 0 : all.back();
    return found != 0;
  });
  if (!found) ADD_FAILURE() << "no window like /" << pattern << "/ came" << shownInstead();
  return found;
}

bool GuiTest::chooseNewRequest(const std::string& kind) {
  click(widget(windowMatching("^Request Manager"), "New", "QToolButton"));
  Window choose = window("Select Type of New Request");
  if (!choose) return false;
  click(widget(choose, kind, "tab"));
  click(widget(choose, "OK", "QPushButton"));
  return true;
}

Window GuiTest::window(const std::string& titleText) {
  Window w = findWindow(titleText);
  if (!w) ADD_FAILURE() << "no window \"" << titleText << "\" came" << shownInstead();
  return w;
}

bool GuiTest::waitGone(Window w) {
  return waitFor([&] { return !running() || !x_->viewable(w); }) && running();
}

Window GuiTest::newWindow(const std::vector<Window>& before) {
  Window found = 0;
  waitFor([&] {
    for (Window w : windows())
      if (std::find(before.begin(), before.end(), w) == before.end()) found = w;
    return found != 0;
  });
  if (!found)
    ADD_FAILURE() << "no new window came" << (running() ? std::string() : "; the program ended: " + ended());
  return found;
}

bool GuiTest::moveWindow(Window w, Point topLeft) {
  kvtest::runProgram("xdotool", {"windowmove", std::to_string(w), std::to_string(topLeft.x), std::to_string(topLeft.y)},
                     environment());
  // xdotool places the frame; the client area lies inside it by the frame's border and title.
  return waitFor([&] {
    Rect r = geometry(w);
    return std::abs(r.x - topLeft.x) < 40 && std::abs(r.y - topLeft.y) < 60;
  }) && answers(w);
}

std::string GuiTest::title(Window w) { return x_->title(w); }

Rect GuiTest::geometry(Window w) { return x_->geometry(w); }

Window GuiTest::activeWindow() { return x_->active(); }

bool GuiTest::activate(Window w) {
  // Asked again now and then: a window that the program shows meanwhile may take the keyboard first.
  int tries = 0;
  return waitFor([&] {
    if (activeWindow() == w) return true;
    if (tries++ % 25 == 0) kvtest::runProgram("xdotool", {"windowactivate", std::to_string(w)}, environment());
    return false;
  });
}

// ---- widgets

std::string Widget::label() const {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') continue;
    if (text[i] == '&') ++i;
    out += text[i];
  }
  return out;
}

std::vector<Widget> GuiTest::widgets(Window w) {
  std::vector<Widget> out;
  if (!running()) return out;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, probePath().c_str(), sizeof address.sun_path - 1);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) ::close(fd);
    return out;
  }
  std::string text;
  char buf[65536];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(fd);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line) && line != "end";) {
    std::vector<std::string> f;
    std::istringstream cols(line);
    for (std::string c; std::getline(cols, c, '\t');) f.push_back(c);
    if (f.size() < 9) continue;
    Widget g;
    g.window = static_cast<Window>(std::stoul(f[0], nullptr, 16));
    if (w && g.window != w) continue;
    g.kind = f[1];
    g.base = f[2];
    g.name = f[3];
    g.rect = {std::stoi(f[4]), std::stoi(f[5]), std::stoi(f[6]), std::stoi(f[7])};
    g.enabled = f[8].find('e') != std::string::npos;
    g.focus = f[8].find('f') != std::string::npos;
    g.checked = f[8].find('c') != std::string::npos;
    g.text = f.size() > 9 ? f[9] : std::string();
    out.push_back(std::move(g));
  }
  return out;
}

std::optional<Widget> GuiTest::findWidget(Window w, const std::function<bool(const Widget&)>& match, int tries) {
  std::optional<Widget> found;
  waitFor(
      [&] {
        for (const Widget& g : widgets(w))
          if (!g.rect.empty() && match(g)) {
            found = g;
            return true;
          }
        return false;
      },
      tries);
  return found;
}

Widget GuiTest::widget(Window w, const std::string& text, const std::string& kind) {
  std::optional<Widget> g =
      findWidget(w, [&](const Widget& x) { return x.label() == text && (kind.empty() || x.is(kind)); });
  if (!g) {
    ADD_FAILURE() << "no widget \"" << text << "\"" << (kind.empty() ? "" : " (" + kind + ")") << " in \""
                  << title(w) << "\"" << (running() ? "" : "; the program ended: " + ended());
    return {};
  }
  return *g;
}

Widget GuiTest::named(Window w, const std::string& name) {
  std::optional<Widget> g = findWidget(w, [&](const Widget& x) { return x.name == name; });
  if (!g) {
    ADD_FAILURE() << "no widget named " << name << " in \"" << title(w) << "\""
                  << (running() ? "" : "; the program ended: " + ended());
    return {};
  }
  return *g;
}

// ---- pointer and keys

void GuiTest::moveTo(Point p) {
  x_->warp(p);
  answers();
}

void GuiTest::move(Window w, int x, int y) {
  Rect r = geometry(w);
  x_->warp({r.x + x, r.y + y});
  answers(w);
}

void GuiTest::click(Window w, int x, int y, int button) {
  Rect r = geometry(w);
  clickAt({r.x + x, r.y + y}, button);
}

void GuiTest::doubleClick(Window w, int x, int y) {
  Rect r = geometry(w);
  clickAt({r.x + x, r.y + y}, 1, 2);
}

void GuiTest::clickAt(Point p, int button, int count) {
  std::vector<std::string> args{"mousemove", std::to_string(p.x), std::to_string(p.y), "click"};
  if (count > 1) args.insert(args.end(), {"--repeat", std::to_string(count)});
  args.push_back(std::to_string(button));
  kvtest::runProgram("xdotool", args, environment());
  answers();
}

void GuiTest::move(const Widget& w) { moveTo(w.rect.centre()); }

void GuiTest::click(const Widget& w, int button) {
  if (w.rect.empty()) return;  // a widget that was not found: the test has failed already
  clickAt(w.rect.centre(), button);
}

void GuiTest::doubleClick(const Widget& w) {
  if (!w.rect.empty()) clickAt(w.rect.centre(), 1, 2);
}

void GuiTest::key(const std::string& keys) {
  kvtest::runProgram("xdotool", {"key", "--clearmodifiers", keys}, environment());
  answers();
}

void GuiTest::type(const std::string& text) {
  kvtest::runProgram("xdotool", {"type", "--delay", "0", "--", text}, environment());
  answers();
}

// ---- health

bool GuiTest::answers(Window w) {
  // A window that goes while it is pinged (a dialog closing) cannot answer: another window of the
  // program is pinged then.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (!running()) return false;
    if (!w) w = main_;
    if (!w || !x_->viewable(w)) {
      std::vector<Window> shown = windows();
      if (shown.empty()) return running();
      w = shown.back();
    }
    switch (x_->ping(w, 5000)) {
      case XConnection::Ping::Answered: return true;
      case XConnection::Ping::Silent: return false;
      case XConnection::Ping::Gone:
        if (w == main_) main_ = 0;
        w = 0;
        break;
    }
  }
  return false;
}

std::string GuiTest::readLog() {
  std::ifstream in(log_, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> GuiTest::badWarnings() {
  std::vector<std::string> out;
  std::istringstream lines(readLog());
  for (std::string line; std::getline(lines, line);)
    if (std::regex_search(line, badWarning())) out.push_back(line);
  return out;
}

void GuiTest::expectHealthy(const std::string& where) {
  if (!running()) {
    ADD_FAILURE() << where << ": the program ended (" << ended() << ")";
    return;
  }
  EXPECT_TRUE(answers()) << where << ": the program does not answer a ping within 5 seconds";
  std::vector<std::string> bad = badWarnings();
  for (size_t i = logSeen_; i < bad.size(); ++i) ADD_FAILURE() << where << ": the program warned: " << bad[i];
  logSeen_ = bad.size();
}

// ---- pictures

std::string GuiTest::shot(const std::string& name) {
  const std::string file = out_ + "/" + safeName(name) + ".png";
  if (!x_ || !x_->picture(file)) ADD_FAILURE() << "no picture of the screen for " << file;
  return file;
}

}  // namespace guitest
