#pragma once

// The engine as the app runs it, for the end-to-end test: the cleanup model
// with the real scanners and the real removal run, over a Mac tree, with the
// privileged client pointed at a helper socket (or at a password prompt the
// user dismisses), and the settings the tree's defaults hold. The test starts
// it as an unprivileged user. It scans and prints "SCAN {…}", waits for a line
// on standard input (the test looks at the disk meanwhile), selects every
// selectable finding, cleans and prints "CLEAN {…}" after the rescan.
//
//   <program> --cleanup-driver <socket|-> <root> <home> <helper|cancel>

#include "fixtures/BuildTree.h"
#include "support/PromptHelper.h"
#include "AppInfo.h"
#include "CleanupCenter.h"
#include "Clock.h"
#include "Paths.h"
#include "Privileged.h"
#include "RewardCenter.h"
#include "SavingsCenter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace EndToEndDriver {

inline constexpr const char *flag = "--cleanup-driver";

inline QString kindName(CleanupItem::Status::Kind kind)
{
    switch (kind) {
    case CleanupItem::Status::Kind::blocked: return QStringLiteral("blocked");
    case CleanupItem::Status::Kind::infoOnly: return QStringLiteral("infoOnly");
    case CleanupItem::Status::Kind::safe: return QStringLiteral("safe");
    case CleanupItem::Status::Kind::likely: return QStringLiteral("likely");
    }
    return {};
}

inline QString actionName(CleanupItem::Action::Kind kind)
{
    switch (kind) {
    case CleanupItem::Action::Kind::simulator: return QStringLiteral("simulator");
    case CleanupItem::Action::Kind::simulatorRuntime: return QStringLiteral("simulatorRuntime");
    case CleanupItem::Action::Kind::files: return QStringLiteral("files");
    }
    return {};
}

inline QJsonArray strings(const QStringList &list) { return QJsonArray::fromStringList(list); }

inline QJsonArray itemsJson(const QList<CleanupItem> &items)
{
    QJsonArray out;
    for (const CleanupItem &i : items) {
        out.append(QJsonObject{{"category", CleanupCategories::rawValue(i.category)},
                               {"title", i.title},
                               {"kind", kindName(i.status.kind)},
                               {"reason", i.reason},
                               {"proposed", i.preselected && i.status.isSelectable()},
                               {"url", i.url},
                               {"targets", strings(i.paths())},
                               {"action", actionName(i.action.kind)},
                               {"identifier", i.action.identifier},
                               {"size", double(i.size)},
                               {"id", i.id()}});
    }
    return out;
}

inline QJsonObject reportJson(const CleanupRunner::Report &r)
{
    QJsonArray emptied;
    for (const CleanupRunner::TrashEntry &e : r.emptiedTrash)
        emptied.append(QJsonObject{{"path", e.path}, {"bytes", double(e.bytes)}});
    QJsonArray skipped;
    for (const CleanupRunner::Skipped &s : r.skipped)
        skipped.append(QJsonObject{{"title", s.title}, {"reason", s.reason}});
    return {{"freed", double(r.freed)},         {"permanent", r.permanent}, {"trashed", r.trashed},
            {"freedNow", double(r.freedNow)},   {"emptiedTrash", emptied},  {"skipped", skipped}};
}

inline void print(const char *step, const QJsonObject &object)
{
    std::printf("%s %s\n", step, QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

// Runs the event loop until the future has finished.
template<typename T>
bool await(const QFuture<T> &future)
{
    if (future.isFinished())
        return true;
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<T>::finished, &loop, &QEventLoop::quit);
    // A bound far beyond any loaded machine, so a hang ends the driver.
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    loop.exec();
    return future.isFinished();
}

class Registration : public ServiceRegistration
{
public:
    explicit Registration(Status status) : m_status(status) {}
    Status status() const override { return m_status; }
    std::optional<QString> registerService() override { return std::nullopt; }
    std::optional<QString> unregisterService() override { return std::nullopt; }
    bool openApprovalSettings() override { return false; }

private:
    Status m_status;
};

inline int run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString socket = QString::fromLocal8Bit(argv[2]);
    Paths::setSystemRoot(QString::fromLocal8Bit(argv[3]));
    Paths::setHome(QString::fromLocal8Bit(argv[4]));
    const bool withHelper = std::strcmp(argv[5], "helper") == 0;
    AppInfo::setLanguageCodeForTesting(QStringLiteral("de"));

    // The helper is registered and answers; without it the password prompt
    // is dismissed. Either way the prompt calls are counted.
    static std::atomic<int> promptCalls{0};
    Privileged::Environment env;
    env.bundlePath = Paths::system(QStringLiteral("/Applications/Quorvel.app"));
    env.registration = std::make_shared<Registration>(withHelper ? ServiceRegistration::Status::enabled
                                                                 : ServiceRegistration::Status::notRegistered);
    env.helper.socketPath = socket;
    env.helper.timeoutSeconds = 120;
    // Walking steps run the build's helper program, as the app runs its bundle's.
    env.helperProgram = PromptHelper::program();
    env.promptRunner = [withHelper](const QString &, const QStringList &, double) {
        ++promptCalls;
        return withHelper ? AdminPrompt::ToolResult{127, {}, QStringLiteral("prompt used")}
                          : AdminPrompt::ToolResult{126, {}, QStringLiteral("dismissed")};
    };
    Privileged::setEnvironment(env);

    ManualClock clock;
    CleanupCenter::Services services = CleanupCenter::Services::standard();
    services.fullDiskAccess = [] { return true; };
    CleanupCenter center(services, clock);

    if (!await(center.scan(CleanupCenter::Priority::userInitiated, true)))
        return 4;
    print("SCAN", {{"items", itemsJson(center.allItems())}, {"selected", strings(center.selectedList())}});
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 6;

    // The user selects everything that may be selected.
    for (const CleanupItem &item : center.allItems())
        center.set(item, true);
    if (!await(center.clean()))
        return 5;

    QJsonObject reward;
    if (const std::optional<Reward> r = RewardCenter::shared().current())
        reward = {{"title", r->title}, {"subtitle", r->subtitle.value_or(QString())},
                  {"bytes", double(r->bytes.value_or(0))}};
    print("CLEAN", {{"report", center.report() ? reportJson(*center.report()) : QJsonObject()},
                    {"items", itemsJson(center.allItems())},
                    {"selected", strings(center.selectedList())},
                    {"reward", reward},
                    {"promptCalls", promptCalls.load()}});
    return 0;
}

} // namespace EndToEndDriver
