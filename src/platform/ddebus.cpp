/*
 * Puts an object on the user's session bus and turns each D-Bus call to it into a DdeCall for one
 * handler. A slot gathers the arguments, DdeObject::start adds the caller's name, its user id and
 * a closure that can answer later, and DdeObject::hand passes the call on. A caller that drops off
 * the bus reaches the same handler as a "Gone" call. DdeBus::open takes the name before it exports
 * the object, and cleans up through close when a step fails.
 */
#include "platform/ddebus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <utility>

namespace plat {

namespace {

std::string text(const QString& s) { return s.toUtf8().toStdString(); }

// A bus string holds no NUL character: an answer of one NUL reaches the caller as empty text.
QString busText(const std::string& s) {
  QString out = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  out.remove(QChar(0));
  return out;
}

// The object on the bus. Every method holds its reply back and hands the call on; the reply goes when the
// handler answers.
class DdeObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kelvane.DDE")

 public:
  explicit DdeObject(DdeBus::Impl& bus) : bus_(bus) {}

 public Q_SLOTS:
  // The return type only sets the D-Bus signature of the answer. start() has switched on the
  // delayed reply, so Qt drops the value returned here and the caller waits for call.reply. The
  // other slots work the same way.
  uint Initiate(const QString& topic) {
    DdeCall call = start("Initiate");
    call.topic = text(topic);
    hand(std::move(call));
    return 0;
  }
  QString Request(uint channel, const QString& item, const QString& format) {
    DdeCall call = start("Request");
    call.channel = channel;
    call.item = text(item);
    call.format = text(format);
    hand(std::move(call));
    return {};
  }
  bool Execute(uint channel, const QString& data) {
    DdeCall call = start("Execute");
    call.channel = channel;
    call.data = text(data);
    hand(std::move(call));
    return false;
  }
  bool Poke(uint channel, const QString& item, const QString& data) {
    DdeCall call = start("Poke");
    call.channel = channel;
    call.item = text(item);
    call.data = text(data);
    hand(std::move(call));
    return false;
  }
  bool Terminate(uint channel) {
    DdeCall call = start("Terminate");
    call.channel = channel;
    hand(std::move(call));
    return false;
  }

 private:
  // Both bodies come further down, since they need the members of DdeBus::Impl, which is still
  // incomplete here.
  DdeCall start(const char* method);
  void hand(DdeCall call);

  DdeBus::Impl& bus_;
};

}  // namespace

struct DdeBus::Impl {
  Handler handler;
  std::string connectionName;
  std::unique_ptr<QDBusConnection> connection;
  std::unique_ptr<DdeObject> object;
  std::unique_ptr<QDBusServiceWatcher> watcher;
  bool ownsName = false;

  // Runs on the watcher's signal. Nobody is left to answer, so reply sends nothing and reports
  // success.
  void gone(const QString& caller) {
    if (watcher) watcher->removeWatchedService(caller);
    DdeCall call;
    call.caller = text(caller);
    call.method = "Gone";
    call.reply = [](const DdeReply&) { return true; };
    handler(std::move(call));
  }
};

namespace {

DdeCall DdeObject::start(const char* method) {
  setDelayedReply(true);
  DdeCall call;
  call.method = method;
  // QDBusContext is valid only while the slot runs, so the message and the connection are copied
  // here for the reply closure, which may run much later.
  const QDBusMessage request = message();
  const QString sender = request.service();
  call.caller = text(sender);
  QDBusConnection bus = connection();
  if (QDBusConnectionInterface* daemon = bus.interface()) {
    const QDBusReply<uint> uid = daemon->serviceUid(sender);
    // A caller whose user the bus cannot tell is nobody's: it matches no user id.
    call.uid = uid.isValid() ? uid.value() : static_cast<uint32_t>(-1);
  } else {
    call.uid = static_cast<uint32_t>(-1);
  }
  // One watch per caller is enough, however many calls it makes; gone() takes it off again.
  if (bus_.watcher && !bus_.watcher->watchedServices().contains(sender)) bus_.watcher->addWatchedService(sender);
  // std::function copies its closure, so the copies share this flag. The first use sets it and a
  // second one returns false, even when the first found the caller gone and sent nothing.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  call.reply = [request, bus, answered](const DdeReply& r) mutable {
    if (answered->exchange(true)) return false;
    // The caller has gone: the answer cannot reach it.
    if (QDBusConnectionInterface* daemon = bus.interface())
      if (!daemon->isServiceRegistered(request.service()).value()) return false;
    QDBusMessage out;
    switch (r.kind) {
      case DdeReply::Kind::Channel:
        out = request.createReply(QVariant::fromValue(static_cast<uint>(r.channel)));
        break;
      case DdeReply::Kind::Text:
        out = request.createReply(QVariant(busText(r.text)));
        break;
      case DdeReply::Kind::Flag:
        out = request.createReply(QVariant(r.flag));
        break;
      case DdeReply::Kind::Refused:
        out = request.createErrorReply(QString::fromLatin1(kDdeRefused), busText(r.text));
        break;
    }
    return bus.send(out);
  };
  return call;
}

void DdeObject::hand(DdeCall call) { bus_.handler(std::move(call)); }

}  // namespace

DdeBus::DdeBus(Handler handler) : impl_(std::make_unique<Impl>()) { impl_->handler = std::move(handler); }

DdeBus::~DdeBus() { close(); }

bool DdeBus::open(std::string& why) {
  close();
  // Qt finds connections by name and gives back the existing one for a name in use. The counter
  // gives each open its own: "kelvane-dde-1", then "kelvane-dde-2".
  static std::atomic<int> opened{0};
  impl_->connectionName = "kelvane-dde-" + std::to_string(++opened);
  impl_->connection = std::make_unique<QDBusConnection>(
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString::fromStdString(impl_->connectionName)));
  QDBusConnection& bus = *impl_->connection;
  if (!bus.isConnected()) {
    why = "There is no session bus: " + text(bus.lastError().message());
    close();
    return false;
  }
  QDBusConnectionInterface* daemon = bus.interface();
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> taken =
      daemon ? daemon->registerService(QString::fromLatin1(kDdeBusName), QDBusConnectionInterface::DontQueueService,
                                       QDBusConnectionInterface::DontAllowReplacement)
             : QDBusReply<QDBusConnectionInterface::RegisterServiceReply>();
  if (!taken.isValid() || taken.value() != QDBusConnectionInterface::ServiceRegistered) {
    why = std::string("The bus name ") + kDdeBusName + " is owned by another program";
    close();
    return false;
  }
  // Set only now, so that close() on the failure paths above does not try to release the name.
  impl_->ownsName = true;
  impl_->object = std::make_unique<DdeObject>(*impl_);
  impl_->watcher = std::make_unique<QDBusServiceWatcher>(QString(), bus, QDBusServiceWatcher::WatchForUnregistration);
  Impl* impl = impl_.get();
  QObject::connect(impl_->watcher.get(), &QDBusServiceWatcher::serviceUnregistered, impl_->watcher.get(),
                   [impl](const QString& caller) { impl->gone(caller); });
  // Exporting comes last: from here on calls can arrive, and start() then finds the watcher in
  // place.
  if (!bus.registerObject(QString::fromLatin1(kDdeObjectPath), impl_->object.get(), QDBusConnection::ExportAllSlots)) {
    why = std::string("The object ") + kDdeObjectPath + " could not be put on the bus";
    close();
    return false;
  }
  return true;
}

// Does nothing when no connection is held, so open() and the destructor can call it freely. The
// object and the name are given back while the connection still exists; bus dangles after
// connection.reset(), so the last step goes by the connection's name.
void DdeBus::close() {
  if (!impl_->connection) return;
  QDBusConnection& bus = *impl_->connection;
  if (impl_->object) bus.unregisterObject(QString::fromLatin1(kDdeObjectPath));
  if (impl_->ownsName) bus.unregisterService(QString::fromLatin1(kDdeBusName));
  impl_->ownsName = false;
  impl_->watcher.reset();
  impl_->object.reset();
  impl_->connection.reset();
  QDBusConnection::disconnectFromBus(QString::fromStdString(impl_->connectionName));
}

}  // namespace plat

#include "ddebus.moc"
