#include "shell/prompts.h"

#include <memory>

#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/dialogs.h"
#include "shell/filecase.h"
#include "shell/help.h"
#include "shell/shipped.h"
#include "shell/text.h"
#include "shell/values.h"

namespace shell {

namespace {

// Remembers whether VX_HELP was open and which work area was selected, opens it when needed, and puts
// both back when it ends.
class HelpTableUse {
 public:
  HelpTableUse() : former_(rt::session().selected()), wasOpen_(rt::session().find("VX_HELP") != nullptr) {
    if (!wasOpen_) vxmsghlp(rt::Value::number(-1));
  }
  ~HelpTableUse() {
    rt::Session& s = rt::session();
    if (!wasOpen_)
      if (rt::WorkArea* help = s.find("VX_HELP")) s.close(help->number());
    s.select(former_);
  }
  HelpTableUse(const HelpTableUse&) = delete;
  HelpTableUse& operator=(const HelpTableUse&) = delete;

 private:
  int former_;
  bool wasOpen_;
};

void position(int number, std::string_view subsystem = {}) {
  vxmsghlp(rt::Value::number(number), rt::Value(), rt::Value::text("POSITION ONLY"),
           subsystem.empty() ? rt::Value() : rt::Value::text(std::string(subsystem)));
}

std::string helpText() {
  rt::WorkArea* help = rt::session().find("VX_HELP");
  if (!help || help->eof() || help->table().fieldIndex("msg_help") < 0) return {};
  return help->get("msg_help").asString();
}

constexpr ShippedMessage kNoScreen{"There is no explanation screen ", "There is no explanation screen named %C1%."};

bool showByName(std::string_view className, rt::ObjectRef logic) {
  auto form = makeForm(className, "", std::move(logic));
  if (!form) return false;
  form->showModal();
  return true;
}

}  // namespace

PromptForm::PromptForm(std::string question, std::string caption, std::string picture, std::string checkCaption)
    : question_(std::move(question)), caption_(std::move(caption)), check_(std::move(checkCaption)) {
  std::string p(text::trimAll(picture));
  picture_ = !p.empty() && fileExists(p) ? p : "info.bmp";
  if (text::trimAll(check_).empty()) check_ = "Do not prompt again";
}

int vxprompt(std::string_view question, std::string_view title, std::string_view image, std::string_view checkCaption) {
  if (!flagSetting("rm_showprompt")) return 2;
  auto prompt = std::make_shared<PromptForm>(std::string(question), std::string(title), std::string(image),
                                             std::string(checkCaption));
  int result = 0;
  // Without the prompt window (none registered, or a run without a screen) the host asks.
  std::shared_ptr<ShellForm> form = classes().find("vxprompt") ? makeForm("vxprompt", "", prompt) : nullptr;
  if (form) {
    form->showModal();
    result = prompt->result();
  } else {
    rt::MessageRequest box;
    box.text = std::string(question);
    box.title = std::string(title);
    box.buttons = rt::Buttons::YesNo;
    box.icon = rt::Icon::Question;
    result = rt::current().host().messageBox(box).button == 1 ? 1 : 0;
  }
  if (result > 1) setSetting("rm_showprompt", rt::Value::logical(false));
  return result;
}

void vxexplan(int helpNumber, std::string_view screen) {
  const std::string name(text::trimAll(screen));
  if (!name.empty() && text::upper(name) != "VXMASTDT") {
    showShipped(kNoScreen, name);
    return;
  }
  HelpTableUse use;
  position(helpNumber, "Explainer");
  std::string text = helpText();
  if (!name.empty()) {
    ObjectArgs none;
    if (auto form = makeForm("vxmastdt_rdf", "", none)) {
      form->showModal();
      return;
    }
  }
  ObjectArgs args{rt::Value::text(text)};
  if (auto form = makeForm("vxexplan_rdf", "", args)) {
    form->showModal();
    return;
  }
  rt::MessageRequest box;
  box.title = "Explainer";
  box.text = text::trimAll(text).empty() ? std::string("Sorry, no help is available.") : text;
  rt::current().host().messageBox(box);
}

AboutBox::AboutBox()
    : caption_(textSetting("vx_title", "Kelvane!")),
      panels_{{"About Kelvane!", 351}, {"Customizability", 352}, {"About Orlavent", 354}, {"Acknowledgements", 355}} {}

void AboutBox::choosePanel(size_t index) {
  if (index >= panels_.size()) return;
  panel_ = index;
  position(panels_[index].second);
  text_ = helpText();
}

void AboutBox::showMap() { showByName("vxnavmap_rdf", std::make_shared<DemoScreen>()); }
void AboutBox::showDemo() { vxdemoer(); }

void vxabouts() {
  HelpTableUse use;
  position(351);
  auto box = std::make_shared<AboutBox>();
  while (box->answer() != "Close") {
    auto form = makeForm("vxabouts_rdf", "", box);
    if (!form) break;  // a form that cannot be made is not tried again
    form->showModal();
  }
}

void DemoScreen::close() { setSetting("erDone", rt::Value::logical(true), false); }
void DemoScreen::choose(std::string_view screen) { setSetting("erbutton1", rt::Value::text(std::string(screen)), false); }

std::vector<std::string> vxdemoer() {
  if (!rt::session().find("VX_HELP")) {
    int former = rt::session().selected();
    vxmsghlp(rt::Value::number(-1));
    rt::session().select(former);
  }
  static const std::pair<std::string_view, std::string_view> diagrams[] = {
      {"Sample", "vxdemoer_rdf"}, {"Expense", "vxdemov2_rdf"}, {"Inventory", "vxdemov3_rdf"}};
  std::vector<std::string> walked;
  std::string screen = "Sample";
  while (true) {
    walked.push_back(screen);
    if (screen == "Demo") {
      screen = vxdemov1() == "OK" ? "Expense" : "Sample";
      continue;
    }
    std::string_view className;
    for (const auto& [name, cls] : diagrams)
      if (screen == name) className = cls;
    if (className.empty()) break;
    setSetting("erDone", rt::Value::logical(false), false);
    setSetting("erbutton1", rt::Value::text(""), false);
    if (!showByName(className, std::make_shared<DemoScreen>())) break;
    if (flagSetting("erDone")) break;
    screen = textSetting("erbutton1");
    if (screen.empty()) break;
  }
  return walked;
}

}  // namespace shell
