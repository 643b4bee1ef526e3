// The app bundle as the build assembles it (Quorvel.app in the build folder):
// it carries the helper, its launchd description and its systemd units, the
// units start that very helper and admit the bundle's app, and the helper's
// status follows registration and approval through systemctl (a fake that
// keeps unit states under a temporary system root).
#include "BuildTree.h"
#include "support/PromptHelper.h"
#include "Defaults.h"
#include "MacTree.h"
#include "OtherUser.h"
#include "Privileged.h"
#include "PropertyList.h"
#include "RootTrust.h"
#include "Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace {

constexpr uid_t nobody = 65534;

// The whole process as the user nobody (real and effective ids, no groups)
// while it lives; root's saved id brings it back.
class AsNobody
{
public:
    AsNobody()
    {
        m_groups.resize(qMax(0, ::getgroups(0, nullptr)));
        m_groups.resize(qMax(0, ::getgroups(int(m_groups.size()), m_groups.data())));
        m_ok = ::setgroups(0, nullptr) == 0 && ::setresgid(nobody, nobody, 0) == 0 && ::setresuid(nobody, nobody, 0) == 0;
    }
    ~AsNobody()
    {
        (void)::setresuid(0, 0, 0);
        (void)::setresgid(0, 0, 0);
        (void)::setgroups(m_groups.size(), m_groups.data());
    }
    AsNobody(const AsNobody &) = delete;
    AsNobody &operator=(const AsNobody &) = delete;
    bool ok() const { return m_ok; }

private:
    std::vector<gid_t> m_groups;
    bool m_ok = false;
};

// `path` as one word of a systemd command line, as the build writes it.
QString systemdWord(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    p.replace(QLatin1Char('%'), QLatin1String("%%")).replace(QLatin1Char('$'), QLatin1String("$$"));
    return QLatin1Char('"') + p + QLatin1Char('"');
}

enum class BundleChange { none, theUsers, serviceGroupWritable, programFolderOpen, startsUsersProgram, startsUnknownProgram };

// systemctl as far as registration uses it: "link" knows unit files,
// "enable" approves, "is-enabled" reports (stopping at the first unknown
// unit), "disable" forgets.
QByteArray fakeSystemctl(const QString &stateDir)
{
    return "state='" + stateDir.toUtf8() + "'\n"
           "mkdir -p \"$state\"\n"
           "verb=\"$1\"; shift\n"
           "case \"$verb\" in\n"
           "link)\n"
           "  for f in \"$@\"; do\n"
           "    [ -f \"$f\" ] || { echo \"Failed to link unit: $f: No such file or directory\" >&2; exit 1; }\n"
           "  done\n"
           "  for f in \"$@\"; do echo linked > \"$state/$(basename \"$f\")\"; done ;;\n"
           "enable)\n"
           "  for n in \"$@\"; do\n"
           "    case \"$n\" in --*) continue ;; esac\n"
           "    [ -f \"$state/$n\" ] || { echo \"Unit file $n does not exist.\" >&2; exit 1; }\n"
           "    echo enabled > \"$state/$n\"\n"
           "  done ;;\n"
           "is-enabled)\n"
           "  rc=1\n"
           "  for n in \"$@\"; do\n"
           "    [ -f \"$state/$n\" ] || { echo \"Failed to get unit file state for $n: No such file or directory\" >&2; exit 1; }\n"
           "    s=$(cat \"$state/$n\"); echo \"$s\"; [ \"$s\" = enabled ] && rc=0\n"
           "  done\n"
           "  exit $rc ;;\n"
           "disable)\n"
           "  for n in \"$@\"; do rm -f \"$state/$n\"; done ;;\n"
           "*) echo \"Unknown command verb $verb.\" >&2; exit 1 ;;\n"
           "esac\n";
}

// The value of `key=` in a unit file (first occurrence).
QString unitValue(const QString &file, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

const QString service = QStringLiteral("com.pelkam.Quorvel.Helper.service");
const QString socketUnit = QStringLiteral("com.pelkam.Quorvel.Helper.socket");

} // namespace

class TestHelperBundle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(BuildTree::helperExecutable()).isExecutable(),
                 qPrintable(BuildTree::helperExecutable() + QStringLiteral(" is not built")));
    }

    void init()
    {
        m_tree = std::make_unique<MacTree>();
        QVERIFY(m_tree->isValid());
        m_tree->activate();
        m_tree->fakeToolScript(QStringLiteral("/usr/bin/systemctl"),
                               fakeSystemctl(m_tree->root() + QStringLiteral("/private/var/db/units")));
        m_sockDir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/qvb-XXXXXX"));
        QVERIFY(m_sockDir->isValid());
        m_prompts = 0;

        Privileged::Environment env;
        env.bundlePath = BuildTree::bundle();
        env.helper.socketPath = m_sockDir->filePath(QStringLiteral("h.sock"));
        env.helper.timeoutSeconds = 60;
        env.helper.admitTimeoutSeconds = 60;
        const QString home = m_tree->home();
        const QString root = m_tree->root();
        env.policy = [home, root] {
            return std::optional<HelperPolicy>(HelperPolicy(quint32(::getuid()), quint32(::getgid()), home, root));
        };
        // Stands in for pkexec: runs the line unprivileged.
        // Walking steps run the build's helper program, as the app runs its bundle's.
        env.helperProgram = PromptHelper::program();
        env.promptRunner = [this](const QString &, const QStringList &args, double) {
            ++m_prompts;
            const Shell::Result r = Shell::runWith(PromptHelper::callerEnvironment(), args.at(0), args.mid(1), 120);
            return AdminPrompt::ToolResult{r.status, r.output, r.error};
        };
        Privileged::setEnvironment(env);
        Defaults::shared().setValue(QStringLiteral("helperPromptDismissed"), true);
    }

    void cleanup()
    {
        Privileged::setEnvironment({});
        m_sockDir.reset();
        m_tree.reset();
    }

    void layoutCarriesTheHelperAndItsUnits()
    {
        const QString bundle = BuildTree::bundle();
        const std::optional<QVariantMap> info = PropertyList::readDictionary(bundle + QStringLiteral("/Contents/Info.plist"));
        QVERIFY(info);
        QCOMPARE(PropertyList::string(*info, QStringLiteral("CFBundleIdentifier")), PrivilegedHelperInfo::appBundleID);
        const QString app = bundle + QStringLiteral("/Contents/MacOS/")
                            + PropertyList::string(*info, QStringLiteral("CFBundleExecutable"));
        QCOMPARE(app, bundle + QStringLiteral("/Contents/MacOS/Quorvel"));

        const QString daemons = BuildTree::launchDaemons() + QLatin1Char('/');
        const std::optional<QVariantMap> launchd = PropertyList::readDictionary(daemons + PrivilegedHelperInfo::plistName);
        QVERIFY(launchd);
        QCOMPARE(PropertyList::string(*launchd, QStringLiteral("Label")), PrivilegedHelperInfo::label);
        QCOMPARE(PropertyList::string(*launchd, QStringLiteral("BundleProgram")),
                 QStringLiteral("Contents/MacOS/QuorvelHelper"));
        QCOMPARE(launchd->value(QStringLiteral("MachServices")).toMap().value(PrivilegedHelperInfo::label), QVariant(true));

        // The service starts the bundle's helper and admits the bundle's app;
        // the socket is the one the app connects to.
        const QStringList exec = QProcess::splitCommand(unitValue(daemons + service, QStringLiteral("ExecStart")));
        QCOMPARE(exec, (QStringList{BuildTree::helperExecutable(), QStringLiteral("--client"), app}));
        QCOMPARE(unitValue(daemons + service, QStringLiteral("Requires")), socketUnit);
        QCOMPARE(unitValue(daemons + socketUnit, QStringLiteral("ListenStream")), PrivilegedHelperInfo::socketPath);
        QVERIFY(Privileged::helperIsBundled());
    }

    void statusFollowsRegistrationAndApproval()
    {
        QCOMPARE(Privileged::helperStatus(), Privileged::HelperStatus::notRegistered);
        QCOMPARE(Privileged::registerHelper(), std::nullopt);
        QCOMPARE(Privileged::helperStatus(), Privileged::HelperStatus::requiresApproval);
        // The administrator approves, as the README tells.
        const QString systemctl = QStringLiteral("/usr/bin/systemctl");
        QCOMPARE(Shell::run(systemctl, {QStringLiteral("enable"), QStringLiteral("--now"), socketUnit}, 60).status, 0);
        QCOMPARE(Privileged::helperStatus(), Privileged::HelperStatus::enabled);
        QFuture<std::optional<QString>> gone = Privileged::unregisterHelper();
        gone.waitForFinished();
        QCOMPARE(gone.result(), std::nullopt);
        QCOMPARE(Privileged::helperStatus(), Privileged::HelperStatus::notRegistered);

        // Registration linked the units where the bundle holds them.
        const QString daemons = BuildTree::launchDaemons() + QLatin1Char('/');
        QCOMPARE(m_tree->calls(systemctl).at(1),
                 (QStringList{QStringLiteral("link"), daemons + service, daemons + socketUnit}));
    }

    // The helper as its unit starts it (plus a socket and system root of the
    // test's own): it listens and refuses every peer that is not the bundle's
    // app, so a privileged call goes the password way and loses nothing.
    void helperRunsAsItsUnitStartsIt()
    {
        QCOMPARE(Privileged::registerHelper(), std::nullopt);
        QCOMPARE(Shell::run(QStringLiteral("/usr/bin/systemctl"), {QStringLiteral("enable"), socketUnit}, 60).status, 0);
        QCOMPARE(Privileged::helperStatus(), Privileged::HelperStatus::enabled);

        const QStringList exec = QProcess::splitCommand(
            unitValue(BuildTree::launchDaemons() + QLatin1Char('/') + service, QStringLiteral("ExecStart")));
        QVERIFY(!exec.isEmpty());
        QProcess helper;
        helper.start(exec.first(), exec.mid(1)
                                       + QStringList{QStringLiteral("--socket"), Privileged::environment().helper.socketPath,
                                                     QStringLiteral("--sysroot"), m_tree->root(),
                                                     QStringLiteral("--log-stderr")});
        QVERIFY(helper.waitForStarted(60000));
        const HelperConnection::Options probe = Privileged::environment().helper;
        QTRY_VERIFY_WITH_TIMEOUT(HelperConnection::version(probe).error.startsWith(QLatin1String("not admitted")),
                                 120000);

        const QString file = m_tree->writeFile(QStringLiteral("/Users/Shared/work/a"), "x");
        const Privileged::Outcome outcome =
            Privileged::perform({PrivilegedOp::remove(file)}, false, QStringLiteral("Test"));
        QCOMPARE(outcome.failure, std::nullopt);
        QCOMPARE(outcome.results, Privileged::Results(1));
        QCOMPARE(m_prompts, 1);
        QVERIFY(!QFileInfo::exists(file));

        helper.terminate();
        QVERIFY(helper.waitForFinished(60000));
        const QString log = QString::fromUtf8(helper.readAllStandardError());
        QVERIFY2(!log.contains(QLatin1String("→")), qPrintable(log)); // it performed nothing
    }

    // A bundle that a user could change is never offered or registered, not
    // even by the user who owns it: root would run its helper from its
    // units. The screens get the reason; the stand-in systemctl is never
    // called. A bundle of root's alone is offered, linked and approved, and
    // so is the user's own where the app starts the helper itself as the
    // user (the demo Mac): root runs nothing of it there.
    void userChangeableBundleIsNeitherOfferedNorLinked_data()
    {
        QTest::addColumn<BundleChange>("change");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("appStartsHelper");
        const QString changeable = QStringLiteral("kann von anderen Benutzern als root verändert werden");
        QTest::newRow("root's alone") << BundleChange::none << QString() << false;
        QTest::newRow("the user's") << BundleChange::theUsers << changeable << false;
        QTest::newRow("service unit writable by the group") << BundleChange::serviceGroupWritable << changeable << false;
        QTest::newRow("program in a folder others may write") << BundleChange::programFolderOpen << changeable << false;
        QTest::newRow("unit starts the user's program") << BundleChange::startsUsersProgram << changeable << false;
        QTest::newRow("unit starts a program systemd finds") << BundleChange::startsUnknownProgram
                                                             << QStringLiteral("nicht eindeutig") << false;
        QTest::newRow("the user's, the app starting the helper") << BundleChange::theUsers << QString() << true;
    }

    void userChangeableBundleIsNeitherOfferedNorLinked()
    {
        QFETCH(BundleChange, change);
        QFETCH(QString, reason);
        QFETCH(bool, appStartsHelper);
        QUORVEL_SKIP_WITHOUT_OTHER_USER();
        const QString top = QFileInfo(m_tree->root()).absolutePath();
        QVERIFY(::chmod(QFile::encodeName(top).constData(), 0755) == 0);
        if (const std::optional<QString> open = RootTrust::changeableByOthers(m_tree->root()))
            QSKIP(qPrintable(QStringLiteral("the test's tree lies below %1, which others may change").arg(*open)));
        // The stand-in's state and call log, where the user may write.
        const QString state = m_tree->root() + QStringLiteral("/private/var/db/units");
        QVERIFY(QDir().mkpath(state));
        QVERIFY(::chmod(QFile::encodeName(state).constData(), 0777) == 0);
        QVERIFY(::chmod(QFile::encodeName(top + QStringLiteral("/calls")).constData(), 0777) == 0);

        // Blanks, an umlaut and signs that systemd reads as its own.
        const QString bundle = m_tree->mkdir(QStringLiteral("/Applications/Quorvel 100% Prüfung $A.app"));
        const QString macos = m_tree->mkdir(QStringLiteral("/Applications/Quorvel 100% Prüfung $A.app/Contents/MacOS"));
        const QString daemons = m_tree->mkdir(
            QStringLiteral("/Applications/Quorvel 100% Prüfung $A.app/Contents/Library/LaunchDaemons"));
        const QString program = macos + QStringLiteral("/QuorvelHelper");
        QVERIFY(QFile::copy(BuildTree::helperExecutable(), program));
        QVERIFY(QFile::copy(BuildTree::launchDaemons() + QLatin1Char('/') + PrivilegedHelperInfo::plistName,
                            daemons + QLatin1Char('/') + PrivilegedHelperInfo::plistName));
        QVERIFY(QFile::copy(BuildTree::launchDaemons() + QLatin1Char('/') + socketUnit, daemons + QLatin1Char('/') + socketUnit));
        QString starts = systemdWord(program);
        QString usersProgram;
        if (change == BundleChange::startsUsersProgram) {
            // Read wrongly, the path would name nothing, judged by root's folders.
            const QString own = m_tree->writeFile(QStringLiteral("/Users/Shared/100% $HOME \\ \"eigen\"/Programm"), "#!/bin/sh\n");
            QVERIFY(::chmod(QFile::encodeName(own).constData(), 0755) == 0);
            QVERIFY(::chown(QFile::encodeName(own).constData(), nobody, nobody) == 0);
            starts = systemdWord(own);
            usersProgram = own;
        } else if (change == BundleChange::startsUnknownProgram) {
            starts = QStringLiteral("%h/QuorvelHelper");
        }
        {
            QFile unit(daemons + QLatin1Char('/') + service);
            QVERIFY(unit.open(QIODevice::WriteOnly));
            unit.write("[Service]\nUser=root\nExecStart=" + starts.toUtf8() + " --client "
                       + systemdWord(macos + QStringLiteral("/Quorvel")).toUtf8() + "\n");
        }
        for (const QString &d : {bundle, bundle + QStringLiteral("/Contents"), macos,
                                 bundle + QStringLiteral("/Contents/Library"), daemons})
            QVERIFY(::chmod(QFile::encodeName(d).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(program).constData(), 0755) == 0);
        if (change == BundleChange::theUsers)
            QCOMPARE(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), bundle}), 0);
        if (change == BundleChange::serviceGroupWritable)
            QVERIFY(::chmod(QFile::encodeName(daemons + QLatin1Char('/') + service).constData(), 0664) == 0);
        if (change == BundleChange::programFolderOpen)
            QVERIFY(::chmod(QFile::encodeName(macos).constData(), 0777) == 0);

        Privileged::Environment env = Privileged::environment();
        env.bundlePath = bundle;
        env.helperRunsAsApp = appStartsHelper;
        int offers = 0;
        env.offerPresenter = [&offers](std::function<void(Privileged::OfferAnswer)> answer) {
            ++offers;
            answer(Privileged::OfferAnswer::later);
        };
        Privileged::setEnvironment(env);
        Defaults::shared().setValue(QStringLiteral("helperPromptDismissed"), false);
        const QString systemctl = QStringLiteral("/usr/bin/systemctl");

        AsNobody user;
        QVERIFY(user.ok());
        QVERIFY(Privileged::helperIsBundled());
        if (reason.isEmpty()) {
            QCOMPARE(Privileged::helperRefusal(), std::nullopt);
            QCOMPARE(Privileged::helperStatus(), Privileged::HelperStatus::notRegistered);
            Privileged::offerHelperIfNeeded();
            QCOMPARE(offers, 1);
            const Privileged::Enabling enabling = Privileged::enableHelper();
            QCOMPARE(enabling.failure, std::nullopt);
            QCOMPARE(enabling.status, Privileged::HelperStatus::enabled);
            QVERIFY(m_tree->calls(systemctl).contains(
                QStringList{QStringLiteral("link"), daemons + QLatin1Char('/') + service, daemons + QLatin1Char('/') + socketUnit}));
            return;
        }
        QCOMPARE(Privileged::helperStatus(), Privileged::HelperStatus::unavailable);
        const std::optional<QString> refusal = Privileged::helperRefusal();
        QVERIFY2(refusal && refusal->contains(reason), qPrintable(refusal.value_or(QString())));
        // The program named in the unit, read as systemd reads it.
        if (!usersProgram.isEmpty())
            QVERIFY2(refusal->contains(QStringLiteral("„%1“").arg(usersProgram)), qPrintable(*refusal));
        Privileged::offerHelperIfNeeded();
        QCOMPARE(offers, 0);
        const Privileged::Enabling enabling = Privileged::enableHelper();
        QCOMPARE(enabling.failure, refusal);
        QCOMPARE(enabling.status, Privileged::HelperStatus::unavailable);
        QCOMPARE(Privileged::registerHelper(), enabling.failure);
        QCOMPARE(Privileged::approveHelper(), enabling.failure);
        QCOMPARE(m_tree->calls(systemctl), QList<QStringList>());
        // Withdrawing what an older version registered stays possible.
        QFuture<std::optional<QString>> gone = Privileged::unregisterHelper();
        gone.waitForFinished();
        QCOMPARE(m_tree->calls(systemctl), (QList<QStringList>{{QStringLiteral("disable"), service, socketUnit}}));
    }

private:
    std::unique_ptr<MacTree> m_tree;
    std::unique_ptr<QTemporaryDir> m_sockDir;
    int m_prompts = 0;
};

} // namespace

QTEST_GUILESS_MAIN(TestHelperBundle)
#include "tst_helperbundle.moc"
