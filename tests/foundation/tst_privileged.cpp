/*
 * Checks how steps that need administrator rights are carried out: through a helper service on a
 * Unix socket, or through the password prompt when the helper cannot be used, and when the user is
 * offered to approve the helper. Before each case init() builds a tree of files, a fake helper and
 * a fake registration, and hands them over in Privileged::Environment; cases then change these and
 * read back the recorded requests, prompt calls and offers. The central rule is that steps the
 * helper may already have done are neither repeated through the prompt nor reported as done. Later
 * cases swap parts of that environment for the real prompt runner or the systemd registration,
 * working on fake tools. Offers are shown on the main thread, so cases that expect one from a
 * worker must let events run.
 */
#include "BuildTree.h"
#include "support/PromptHelper.h"
#include "support/PromptLine.h"
#include "Defaults.h"
#include "HelperMessage.h"
#include "Paths.h"
#include "Privileged.h"
#include "PrivilegedDetail.h"
#include "PrivilegedShellCommand.h"
#include "RootTrust.h"
#include "Shell.h"
#include "ToolTable.h"
#include "WaitingWork.h"
#include "SocketFolder.h"
#include "UnixSocket.h"

#include "fixtures/MacTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <cerrno>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <thread>

namespace {

using Privileged::HelperStatus;
using Privileged::OfferAnswer;
using Privileged::Results;

namespace {

const QString failedText = QStringLiteral("Der Vorgang mit Administratorrechten ist fehlgeschlagen.");
// Result of a step that was skipped because an earlier one failed and the caller asked to stop on
// errors. It is compared as text, so it must match the wording of the code under test.
const QString notPerformed = QStringLiteral("Nicht ausgeführt (vorheriger Schritt fehlgeschlagen)");
// Result of a step whose request went out but whose answer is missing or unusable, so it may or
// may not have run.
const QString unknownText =
    QStringLiteral("Keine Antwort vom Hilfsdienst – unklar, ob dieser Schritt ausgeführt wurde.");

// Registration whose answers a case sets through the public fields, and which counts the calls
// made to it. It touches no service manager.
class FakeRegistration : public ServiceRegistration
{
public:
    Status status() const override { return current; }
    std::optional<QString> registerService() override
    {
        ++registers;
        // The status changes even when an error is returned as well. A case in which registering
        // fails therefore sets afterRegister to the status that is to remain.
        current = afterRegister;
        return registerError;
    }
    std::optional<QString> unregisterService() override
    {
        ++unregisters;
        current = Status::notRegistered;
        return std::nullopt;
    }
    bool openApprovalSettings() override
    {
        ++opened;
        return true;
    }

    // Starts out enabled; most cases pick their status through setEnabled() or set this field
    // directly.
    Status current = Status::enabled;
    Status afterRegister = Status::requiresApproval;
    std::optional<QString> registerError;
    int registers = 0;
    int unregisters = 0;
    int opened = 0;
};

// Speaks the helper's socket framing: greeting, method line, length-prefixed
// request, length-prefixed reply.
class FakeHelper
{
public:
    // The modes differ in how far a request gets. refuse closes before the greeting, so nothing
    // was received; dropAfterRequest closes after the request was read and recorded, so the work
    // may have been done; reply answers.
    enum class Mode { reply, dropAfterRequest, refuse };

    // Listens before the thread starts, so a client can connect as soon as the constructor
    // returns. The thread is started in the body, when the members declared after it, such as the
    // mutex, already exist.
    explicit FakeHelper(const QString &path) : m_path(path)
    {
        m_fd = UnixSocket::listenAt(path);
        m_ok = m_fd >= 0;
        m_thread = std::thread([this] { loop(); });
    }
    // Shutting the socket down makes the waiting accept fail, which ends loop(). A connection
    // being served at that moment is finished first.
    ~FakeHelper()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        // The thread must have ended before the descriptor is closed, otherwise it could go on to
        // use a number that the system has since given to something else.
        m_thread.join();
        ::close(m_fd);
    }
    bool ok() const { return m_ok; }

    void setMode(Mode mode)
    {
        // Cases change the mode from the test's thread while the server thread reads it, hence the
        // lock here and in the other accessors.
        QMutexLocker l(&m_mutex);
        m_mode = mode;
    }
    void setReply(const std::function<QByteArray(const QByteArray &)> &reply)
    {
        QMutexLocker l(&m_mutex);
        m_reply = reply;
    }
    QList<QByteArray> requests() const
    {
        // Hands out a copy made under the lock, so the caller can go through it while the server
        // thread appends.
        QMutexLocker l(&m_mutex);
        return m_requests;
    }

private:
    // Fills the buffer with exactly n bytes or fails. A stream may deliver a message in pieces:
    // for 10 bytes that arrive as 4 and 6, the loop runs twice. The end of the stream counts as
    // failure, and n of 0 succeeds without reading.
    static bool readN(int fd, char *buf, size_t n)
    {
        while (n > 0) {
            const ssize_t r = ::read(fd, buf, n);
            if (r <= 0)
                return false;
            buf += r;
            n -= size_t(r);
        }
        return true;
    }
    // Repeats until everything is sent, since send() may take just part of the data. When the
    // client has gone it gives up quietly; the client's side is what the cases look at.
    static void writeAll(int fd, const QByteArray &data)
    {
        const char *p = data.constData();
        size_t n = size_t(data.size());
        while (n > 0) {
            // MSG_NOSIGNAL turns writing to a closed connection into an error. Otherwise SIGPIPE
            // would end the whole test program.
            const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
            if (w <= 0)
                return;
            p += w;
            n -= size_t(w);
        }
    }
    void loop()
    {
        for (;;) {
            // Close-on-exec keeps the connection out of programs that cases start meanwhile. A
            // child holding a copy would keep it open after serve() is done, and the client would
            // not see it close.
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                return;
            serve(c);
            ::close(c);
        }
    }
    // Handles one connection on the server thread. Mode and reply are copied under the lock and
    // used without it, so a change made by the test counts from the next connection on, and the
    // reply function runs without holding the mutex.
    void serve(int c)
    {
        Mode mode;
        std::function<QByteArray(const QByteArray &)> reply;
        {
            QMutexLocker l(&m_mutex);
            mode = m_mode;
            reply = m_reply;
        }
        // Closing without the greeting is how a client learns that it was not admitted.
        if (mode == Mode::refuse)
            return;
        writeAll(c, "ready\n");
        QByteArray method;
        char ch = 0;
        // Read byte by byte up to the newline, so that no byte of the length header behind it is
        // swallowed.
        while (readN(c, &ch, 1) && ch != '\n')
            method += ch;
        char header[4];
        // Answers no method but run; for another one the connection simply closes after the
        // greeting.
        if (method != "run" || !readN(c, header, 4))
            return;
        // The length is four bytes, most significant first: 00 00 01 02 announces 1 * 256 + 2 =
        // 258 bytes of request.
        QByteArray payload(qsizetype(qFromBigEndian<quint32>(header)), '\0');
        if (!readN(c, payload.data(), size_t(payload.size())))
            return;
        {
            QMutexLocker l(&m_mutex);
            // Recorded before the mode is looked at again, so a request whose connection is then
            // dropped still counts as received.
            m_requests.append(payload);
        }
        if (mode == Mode::dropAfterRequest)
            return;
        // Without a reply function the body is empty, and the client still gets a valid header
        // announcing 0 bytes.
        const QByteArray body = reply ? reply(payload) : QByteArray();
        char size[4];
        // A body of 5 bytes goes out as 00 00 00 05 followed by those five.
        qToBigEndian<quint32>(quint32(body.size()), size);
        writeAll(c, QByteArray(size, 4) + body);
    }

    QString m_path;
    int m_fd = -1;
    bool m_ok = false;
    std::thread m_thread;
    // Mutable because requests() is const and still has to lock.
    mutable QMutex m_mutex;
    Mode m_mode = Mode::reply;
    std::function<QByteArray(const QByteArray &)> m_reply;
    QList<QByteArray> m_requests;
};

// Encodes one entry per step in the order of the request: nullopt for a step that worked, a text
// for one that failed. The list of kept steps stays at its default; helperAnswers() builds a
// response that fills it.
QByteArray response(const Results &results) { return PrivilegedResponse{results}.toJson(); }

// Creates the file with the test's own rights and reports whether its single byte was written.
bool touchPrivileged(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

} // namespace

// QTest calls init() and cleanup() around each slot and around each row of a table, so every row
// starts with a fresh tree, helper and registration. The _data slots run earlier than init() and
// cannot use these members.
class TestPrivileged : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyListDoesNothing();
    void helperAnswers();
    void helperRefusalsAreTranslated();
    void noFallbackOnceTheRequestReachedTheHelper_data();
    void noFallbackOnceTheRequestReachedTheHelper();
    void unreadableRequest();
    void fallbackWhenNothingReachedTheHelper();
    void realHelperThatRefusesUsMeansNothingReachedIt();
    void promptWhenHelperNotEnabled();
    void promptOutcomes_data();
    void promptOutcomes();
    void promptCancelledOrFailed_data();
    void promptCancelledOrFailed();
    void pkexecSaysWhy_data();
    void pkexecSaysWhy();
    void promptThatWillNotStartSaysWhy_data();
    void promptThatWillNotStartSaysWhy();
    void approvalStepUnderThePrompt();
    void policyAppliesOnThePromptWay();
    void requireGivesFirstFailure();
    void helperStatusMapping_data();
    void helperStatusMapping();
    void registerAndUnregister();
    void offerAnswers();
    void offerConditions();
    void offerFromBackgroundDoesNotWait();
    void offerFirstWhereNoPromptExists();
    void offerOpenAtQuitEndsTheStep();
    void offerSaysSoWithoutASystemBus();
    void helperMessage_data();
    void helperMessage();
    void systemdStatus_data();
    void systemdStatus();
    void systemdRegistration();
    void unitProgramsRootRuns_data();
    void unitProgramsRootRuns();
    void socketActivatedStatus_data();
    void socketActivatedStatus();
    void helperUnitsAreRegisteredTogether();
    void ownRootRegistersInItsRecord();
    void offerStaysWhenRegistrationFails_data();
    void offerStaysWhenRegistrationFails();

private:
    void setEnabled(bool enabled);
    QList<PrivilegedOp> threeOps();

    std::unique_ptr<MacTree> m_tree;
    std::unique_ptr<SocketFolder> m_sockDir;
    std::unique_ptr<FakeHelper> m_helper;
    // Shared with the environment, so a case can change the status after init() and the code under
    // test sees it.
    std::shared_ptr<FakeRegistration> m_registration;
    QString m_bundle;
    QString m_work;
    // One entry per prompt: the tool, then its arguments. Index 0 is pkexec, 1 and 2 are the shell
    // and -c, 3 is the command line, and from 4 on come the words shown to the user.
    QList<QStringList> m_promptCalls;
    // Decides what the fake prompt answers. It is looked up at each call, so a case may replace it
    // without setting the environment again.
    std::function<AdminPrompt::ToolResult(const QStringList &)> m_prompt;
    int m_offers = 0;
    // For each offer, whether its presenter ran on the main thread.
    QList<bool> m_offerOnGuiThread;
    OfferAnswer m_offerAnswer = OfferAnswer::later;
};

// Builds the world of one case. The bundle gets the helper program and its three service files,
// since a bundle lacking one of them counts as having no helper, as helperStatusMapping() shows.
void TestPrivileged::init()
{
    m_tree = std::make_unique<MacTree>();
    QVERIFY(m_tree->isValid());
    m_tree->activate();
    m_work = m_tree->mkdir(QStringLiteral("/Users/Shared/work"));

    m_bundle = m_tree->mkdir(QStringLiteral("/Applications/Quorvel.app"));
    for (const char *file : {"plist", "service", "socket"})
        m_tree->writeFile(QStringLiteral("/Applications/Quorvel.app/Contents/Library/LaunchDaemons/com.pelkam.Quorvel.Helper.")
                              + QLatin1String(file));
    const QString exe = m_tree->writeFile(QStringLiteral("/Applications/Quorvel.app/Contents/MacOS/QuorvelHelper"),
                                          "#!/bin/sh\n");
    QVERIFY(QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner));

    m_sockDir = std::make_unique<SocketFolder>();
    QVERIFY(m_sockDir->isValid());
    // Listening before the environment names its path, so the first call of a case already finds
    // it.
    m_helper = std::make_unique<FakeHelper>(m_sockDir->path() + QStringLiteral("/h.sock"));
    QVERIFY(m_helper->ok());
    m_registration = std::make_shared<FakeRegistration>();

    m_promptCalls.clear();
    // Default stand-in for pkexec: runs the line unprivileged.
    m_prompt = [](const QStringList &args) {
        // The first argument is the program pkexec would start and the rest are its own. Running
        // it with the test's rights really carries out the steps, so cases can look at the files
        // afterwards.
        const Shell::Result r = Shell::runWith(PromptHelper::callerEnvironment(), args.at(0), args.mid(1), 120);
        return AdminPrompt::ToolResult{r.status, r.output, r.error};
    };
    m_offers = 0;
    m_offerOnGuiThread.clear();
    m_offerAnswer = OfferAnswer::later;

    Privileged::Environment env;
    env.bundlePath = m_bundle;
    env.registration = m_registration;
    env.helper.socketPath = m_sockDir->path() + QStringLiteral("/h.sock");
    // Accepts the peer whoever it is, because the other end is a thread of this very process and
    // not an installed helper.
    env.helper.trust = [](const HelperConnection::PeerIdentity &) { return true; };
    // No case waits for these to pass: generous, so a loaded machine is only slower.
    env.helper.timeoutSeconds = 60;
    env.helper.admitTimeoutSeconds = 60;
    // Copied out of the tree so that the policy function below holds plain values and no pointer
    // to it.
    const QString home = m_tree->home();
    const QString root = m_tree->root();
    // Built from the test's own user and group and the tree's home and root, so the rules for
    // allowed paths apply to the tree and not to the machine.
    env.policy = [home, root] {
        return std::optional<HelperPolicy>(HelperPolicy(quint32(::getuid()), quint32(::getgid()), home, root));
    };
    // Walking steps run the build's helper program, as the app runs its bundle's.
    env.helperProgram = PromptHelper::program();
    // Records the call before running it, so a prompt that fails is counted too. The time limit is
    // ignored here; the default prompt sets one of its own.
    env.promptRunner = [this](const QString &tool, const QStringList &args, double) {
        m_promptCalls.append(QStringList{tool} + args);
        return m_prompt(args);
    };
    // Answers inside the call itself, with whatever m_offerAnswer holds at that moment. Cases that
    // need an offer to stay open install a presenter of their own.
    env.offerPresenter = [this](std::function<void(OfferAnswer)> answer) {
        ++m_offers;
        m_offerOnGuiThread.append(QThread::currentThread() == QCoreApplication::instance()->thread());
        answer(m_offerAnswer);
    };
    Privileged::setEnvironment(env);
    // Most cases are about the call itself, not the offer.
    Defaults::shared().setValue(QStringLiteral("helperPromptDismissed"), true);
}

// The environment goes first, because its functions refer to this object and to what is destroyed
// below. The helper follows before the folder that holds its socket.
void TestPrivileged::cleanup()
{
    Privileged::setEnvironment({});
    m_helper.reset();
    m_sockDir.reset();
    m_tree.reset();
}

// False stands for a helper that is registered and waits for approval, not for one that is
// unregistered. Steps then take the prompt, and an offer is possible.
void TestPrivileged::setEnabled(bool enabled)
{
    m_registration->current = enabled ? ServiceRegistration::Status::enabled
                                      : ServiceRegistration::Status::requiresApproval;
}

// Creates the three files anew at each call, so that calling it again restores what an earlier run
// removed.
QList<PrivilegedOp> TestPrivileged::threeOps()
{
    const QString a = m_work + QStringLiteral("/a");
    const QString b = m_work + QStringLiteral("/b");
    const QString c = m_work + QStringLiteral("/c");
    for (const QString &p : {a, b, c})
        touchPrivileged(p);
    return {PrivilegedOp::remove(a), PrivilegedOp::remove(b), PrivilegedOp::remove(c)};
}

// The settings would lead to an offer and a prompt if there were anything to do. An empty list
// must return before either of them, and before a request to the helper.
void TestPrivileged::emptyListDoesNothing()
{
    // Without the stored dismissal an offer could appear, so the count of 0 below means something.
    Defaults::shared().remove(QStringLiteral("helperPromptDismissed"));
    setEnabled(false);
    QCOMPARE(Privileged::perform({}, false, QStringLiteral("x")), Privileged::Outcome{});
    QCOMPARE(Privileged::require({}, QStringLiteral("x")), std::nullopt);
    QCOMPARE(m_offers, 0);
    QVERIFY(m_promptCalls.isEmpty());
    QVERIFY(m_helper->requests().isEmpty());
}

// With the helper enabled, its results are the outcome: same order, same texts, and no prompt
// beside it.
void TestPrivileged::helperAnswers()
{
    setEnabled(true);
    m_helper->setReply([](const QByteArray &) {
        return response({std::nullopt, QStringLiteral("Ordner ist nicht leer"), std::nullopt});
    });
    const QList<PrivilegedOp> ops = threeOps();
    const Privileged::Outcome out = Privileged::perform(ops, true, QStringLiteral("x"));
    // A failed step shows up in the results. The failure member is for a list that could not be
    // carried out as a whole.
    QCOMPARE(out.failure, std::nullopt);
    QCOMPARE(out.results, (Results{std::nullopt, QStringLiteral("Ordner ist nicht leer"), std::nullopt}));
    QCOMPARE(m_helper->requests().size(), 1);
    // The request is parsed back and compared whole, which covers the order of the steps and the
    // flag to stop on errors.
    QCOMPARE(PrivilegedRequest::fromJson(m_helper->requests().first()), (PrivilegedRequest{ops, true}));
    QVERIFY(m_promptCalls.isEmpty());
    // The helper did the work, not us.
    QVERIFY(QFileInfo::exists(m_work + QStringLiteral("/a")));

    // What its walk kept for a mount reaches the caller as kept, on this way too.
    const QString kept = QStringLiteral("„%1/b/m“ ist ein eingehängter Ordner und bleibt unberührt.").arg(m_work);
    // The second list holds indexes counted from 0, so {1} marks the middle step. It must arrive
    // unchanged in Outcome::kept, beside the text at the same index of the results.
    m_helper->setReply([&](const QByteArray &) { return PrivilegedResponse{{std::nullopt, kept, std::nullopt}, {1}}.toJson(); });
    const Privileged::Outcome walked = Privileged::perform(ops, false, QStringLiteral("x"));
    QCOMPARE(walked.kept, QList<qsizetype>{1});
    QCOMPARE(walked.results.value(1), std::optional<QString>(HelperMessage::localized(kept)));
}

// The texts are made up by the fake helper and the two paths need not exist. What counts is that
// texts pass through the translation step unharmed when no translator is installed.
void TestPrivileged::helperRefusalsAreTranslated()
{
    setEnabled(true);
    // Without a translation table the German texts stand; the rebuilt
    // composite keeps its form.
    m_helper->setReply([](const QByteArray &) {
        return response({QStringLiteral("Führt an einen geschützten Ort (Systembereich)"),
                         QStringLiteral("ls: kaputt")});
    });
    const QList<PrivilegedOp> ops = {PrivilegedOp::remove(QStringLiteral("/x")),
                                     PrivilegedOp::remove(QStringLiteral("/y"))};
    const Privileged::Outcome out = Privileged::perform(ops, false, {});
    QCOMPARE(out.results, (Results{QStringLiteral("Führt an einen geschützten Ort (Systembereich)"),
                                   QStringLiteral("ls: kaputt")}));
}

// Five answers that do not fit a request of three steps: one result, four results, bytes that are
// not JSON, no bytes, and a connection closed instead of an answer.
void TestPrivileged::noFallbackOnceTheRequestReachedTheHelper_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("too few results") << int(FakeHelper::Mode::reply) << response({std::nullopt});
    QTest::newRow("too many results") << int(FakeHelper::Mode::reply)
                                      << response({std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    QTest::newRow("not JSON") << int(FakeHelper::Mode::reply) << QByteArray("garbage");
    QTest::newRow("empty reply") << int(FakeHelper::Mode::reply) << QByteArray();
    QTest::newRow("connection dropped") << int(FakeHelper::Mode::dropAfterRequest) << QByteArray();
}

void TestPrivileged::noFallbackOnceTheRequestReachedTheHelper()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, reply);
    setEnabled(true);
    m_helper->setMode(FakeHelper::Mode(mode));
    m_helper->setReply([reply](const QByteArray &) { return reply; });
    const QList<PrivilegedOp> ops = threeOps();
    // Stopping on errors makes no difference here: nobody knows which steps ran, so each one gets
    // the same unclear result.
    for (bool stop : {false, true}) {
        const Privileged::Outcome out = Privileged::perform(ops, stop, QStringLiteral("x"));
        // Possibly done as root already: neither repeated nor reported as done.
        QCOMPARE(out.failure, std::nullopt);
        QCOMPARE(out.results, Results(3, unknownText));
    }
    QVERIFY(m_promptCalls.isEmpty());
    // One request for each pass of the loop, so the unusable answer did not lead to a second
    // attempt.
    QCOMPARE(m_helper->requests().size(), 2);
    // The fake helper touches no files and the prompt was not used, so the file must still be
    // there.
    QVERIFY(QFileInfo::exists(m_work + QStringLiteral("/a")));
    // require() turns the first text of the results into a failure that is not marked as
    // cancelled.
    QCOMPARE(Privileged::require(ops, {}), (Privileged::Failure{unknownText, false}));
}

// The same single text is read in two ways. For one step it can be that step's own result, so it
// stands. For three steps it can only mean that the request as a whole was not understood, and
// then nothing ran and the prompt may take over.
void TestPrivileged::unreadableRequest()
{
    setEnabled(true);
    m_helper->setReply([](const QByteArray &) { return response({QStringLiteral("Auftrag nicht lesbar")}); });

    // One operation: the text stands as its failure.
    const Privileged::Outcome one = Privileged::perform({PrivilegedOp::purgeMemory()}, false, {});
    QCOMPARE(one.results, (Results{QStringLiteral("Auftrag nicht lesbar")}));
    QVERIFY(m_promptCalls.isEmpty());

    // Several: the helper ran none of them, so the prompt does the work.
    const QList<PrivilegedOp> ops = threeOps();
    const Privileged::Outcome out = Privileged::perform(ops, false, QStringLiteral("x"));
    QCOMPARE(out.results, Results(3));
    QCOMPARE(m_promptCalls.size(), 1);
    QVERIFY(!QFileInfo::exists(m_work + QStringLiteral("/a")));
}

// Falling back to the prompt is allowed here because the connection ended before a request was
// sent, or was not made at all. In both halves the files must be gone afterwards, so the prompt
// really did the work.
void TestPrivileged::fallbackWhenNothingReachedTheHelper()
{
    setEnabled(true);
    // Not admitted: the helper closes before its greeting.
    m_helper->setMode(FakeHelper::Mode::refuse);
    QList<PrivilegedOp> ops = threeOps();
    QCOMPARE(Privileged::perform(ops, true, QStringLiteral("x")).results, Results(3));
    QCOMPARE(m_promptCalls.size(), 1);
    QCOMPARE(m_promptCalls.first().at(0), QStringLiteral("/usr/bin/pkexec"));
    QVERIFY(!QFileInfo::exists(m_work + QStringLiteral("/a")));

    // No helper listening at all.
    m_helper.reset();
    // The first half removed the files, so they are created again for the second.
    ops = threeOps();
    QCOMPARE(Privileged::perform(ops, false, QStringLiteral("x")).results, Results(3));
    QCOMPARE(m_promptCalls.size(), 2);
    QVERIFY(!QFileInfo::exists(m_work + QStringLiteral("/c")));
}

void TestPrivileged::realHelperThatRefusesUsMeansNothingReachedIt()
{
    // The real helper admits only the installed client (never root, never a
    // test binary), so it refuses this process before reading a byte.
    const QString exe = BuildTree::helperExecutable();
    if (!QFileInfo(exe).isExecutable())
        QSKIP("QuorvelHelper not built");
    // The fake helper has to go first, since the real one listens at the same path.
    m_helper.reset();
    const QString socket = m_sockDir->path() + QStringLiteral("/h.sock");
    QProcess helper;
    helper.start(exe, {QStringLiteral("--socket"), socket, QStringLiteral("--sysroot"), m_tree->root(),
                       QStringLiteral("--log-stderr")});
    QVERIFY(helper.waitForStarted());
    // Uses the same socket and trust settings as the steps below, so the refusal seen while
    // waiting is the one they will meet.
    HelperConnection::Options probe = Privileged::environment().helper;
    // Listening, and refusing us at admission (not merely not yet there).
    QTRY_VERIFY_WITH_TIMEOUT(HelperConnection::version(probe).error.startsWith(QLatin1String("not admitted")), 120000);

    setEnabled(true);
    const QList<PrivilegedOp> ops = threeOps();
    QCOMPARE(Privileged::perform(ops, false, QStringLiteral("x")).results, Results(3));
    // One prompt for the whole list: the refusal at admission is treated like a helper that is not
    // there.
    QCOMPARE(m_promptCalls.size(), 1);
    // Waiting for the end keeps the process from outliving the tree and the socket folder it was
    // started on.
    helper.kill();
    helper.waitForFinished();
}

// While approval is pending the helper must not be contacted at all, even though it is listening.
// The list goes through one prompt instead of one per step.
void TestPrivileged::promptWhenHelperNotEnabled()
{
    setEnabled(false);
    const QList<PrivilegedOp> ops = threeOps();
    QCOMPARE(Privileged::perform(ops, false, QStringLiteral("Quorvel möchte aufräumen.")).results, Results(3));
    QVERIFY(m_helper->requests().isEmpty());
    QCOMPARE(m_promptCalls.size(), 1);
    // Index 3, the command line itself, is left out of these comparisons;
    // policyAppliesOnThePromptWay() looks at it through PromptLine.
    QCOMPARE(m_promptCalls.first().mid(0, 3),
             (QStringList{QStringLiteral("/usr/bin/pkexec"), QStringLiteral("/bin/sh"), QStringLiteral("-c")}));
    // pkexec shows the command: it says why and what each step does, its
    // paths readable (the walking steps' requests are in base64).
    QCOMPARE(m_promptCalls.first().mid(4), (QStringList{QStringLiteral("Quorvel möchte aufräumen.")}
                                            + Privileged::shownSteps(ops)));
    QVERIFY(m_promptCalls.first().last().contains(QLatin1String("remove(path: \"") + ops.last().path()));
}

// The middle step fails in both rows because its target exists. Going on regardless runs the third
// step; stopping gives it the text for a skipped step.
void TestPrivileged::promptOutcomes_data()
{
    QTest::addColumn<bool>("stopOnError");
    QTest::addColumn<Results>("expected");
    QTest::addColumn<bool>("lastRemoved");
    // The walking step's own reason, as the helper program gave it.
    const QString taken = QStringLiteral("Ziel existiert bereits");
    QTest::newRow("every step") << false << Results{std::nullopt, taken, std::nullopt} << true;
    QTest::newRow("stop on error") << true << Results{std::nullopt, taken, notPerformed} << false;
}

// Removes first, moves src onto the existing file taken, then removes last. The move must not
// overwrite its target, so its slot carries the reason, and whether last is gone shows if the run
// went on.
void TestPrivileged::promptOutcomes()
{
    QFETCH(bool, stopOnError);
    QFETCH(Results, expected);
    QFETCH(bool, lastRemoved);
    setEnabled(false);
    const QString first = m_work + QStringLiteral("/first");
    const QString src = m_work + QStringLiteral("/src");
    const QString taken = m_work + QStringLiteral("/taken");
    const QString last = m_work + QStringLiteral("/last");
    for (const QString &p : {first, src, taken, last})
        QVERIFY(touchPrivileged(p));
    const QList<PrivilegedOp> ops = {PrivilegedOp::remove(first), PrivilegedOp::move(src, taken),
                                     PrivilegedOp::remove(last)};
    const Privileged::Outcome out = Privileged::perform(ops, stopOnError, QStringLiteral("x"));
    // The prompt itself worked, so a step that failed inside it is told in the results and not as
    // a failure of the whole.
    QCOMPARE(out.failure, std::nullopt);
    QCOMPARE(out.results, expected);
    QVERIFY(!QFileInfo::exists(first));
    QCOMPARE(!QFileInfo::exists(last), lastRemoved);
}

// The status stands for the whole prompt, not for a step. 126 and 127 are pkexec's own codes; the
// rows with -1 and -2 are a tool that could not be started and one that ran out of time.
void TestPrivileged::promptCancelledOrFailed_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("stopOnError");
    QTest::addColumn<Privileged::Failure>("expected");
    // The second member marks a cancellation, so that callers can tell a user who declined from an
    // error.
    const Privileged::Failure cancelled{QStringLiteral("Abgebrochen – kein Admin-Passwort eingegeben."), true};
    // A failed prompt always says why.
    const auto failed = [](const QString &why) {
        return Privileged::Failure{QStringLiteral("Der Vorgang mit Administratorrechten ist fehlgeschlagen: ") + why,
                                   false};
    };
    const Privileged::Failure refused = failed(QStringLiteral(
        "Die Anmeldung als Administrator wurde abgelehnt oder ist auf diesem System nicht möglich."));
    QTest::newRow("dismissed, every step") << 126 << false << cancelled;
    QTest::newRow("dismissed, stop on error") << 126 << true << cancelled;
    QTest::newRow("not authorised, every step") << 127 << false << refused;
    QTest::newRow("not authorised, stop on error") << 127 << true << refused;
    QTest::newRow("prompt tool missing")
        << -1 << false
        << failed(QStringLiteral("Die Passwortabfrage (/usr/bin/pkexec) ließ sich nicht starten – sie fehlt auf "
                                 "diesem System oder ist nicht ausführbar."));
    QTest::newRow("time-out before any step")
        << -2 << false << failed(QStringLiteral("Die Passwortabfrage blieb zu lange ohne Antwort und wurde beendet."));
    QTest::newRow("other status") << 1 << false
                                  << failed(QStringLiteral("Die Passwortabfrage endete mit dem Fehlerstatus 1."));
}

// No step ran in these rows, so the outcome carries a failure and no results. require() must pass
// the same failure on.
void TestPrivileged::promptCancelledOrFailed()
{
    QFETCH(int, status);
    QFETCH(bool, stopOnError);
    QFETCH(Privileged::Failure, expected);
    setEnabled(false);
    // The error text is one that means nothing to the code, so the reason has to come from the
    // status alone.
    m_prompt = [status](const QStringList &) { return AdminPrompt::ToolResult{status, {}, QStringLiteral("nope")}; };
    const Privileged::Outcome out = Privileged::perform(threeOps(), stopOnError, QStringLiteral("x"));
    QCOMPARE(out.failure, std::optional<Privileged::Failure>(expected));
    QVERIFY(out.results.isEmpty());
    QCOMPARE(Privileged::require(threeOps(), {}), std::optional<Privileged::Failure>(expected));
}

// A pkexec that behaves as the real one: 126 when the dialog was dismissed,
// 127 with its own words for everything else. Both the operations and the
// administrator's step that approves the helper say why in German; no
// password dialog is never a refused password. The machine's tools are
// fakes in a tree of their own (the desktop's tools are looked up there).
void TestPrivileged::pkexecSaysWhy_data()
{
    QTest::addColumn<QByteArray>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("why"); // empty: cancelled
    // The rows with 127 differ just in what pkexec printed, so these words decide between no
    // agent, no polkit and a refused password.
    QTest::newRow("no authentication agent")
        << QByteArray("Error executing command as another user: No authentication agent found.") << 127
        << "Es steht keine Passwortabfrage zur Verfügung – auf diesem System läuft kein Programm, das sie zeigt "
           "(polkit-Agent).";
    QTest::newRow("polkit not running")
        << QByteArray("Error getting authority: Error initializing authority: Could not connect: No such file or directory")
        << 127 << "Es steht keine Passwortabfrage zur Verfügung – der Systemdienst polkit läuft auf diesem System nicht.";
    QTest::newRow("password refused")
        << QByteArray("Error executing command as another user: Not authorized\n\nThis incident has been reported.") << 127
        << "Die Anmeldung als Administrator wurde abgelehnt.";
    // With no words to go by, the message names both possibilities instead of claiming a refused
    // password.
    QTest::newRow("127 without a word") << QByteArray() << 127
                                        << "Die Anmeldung als Administrator wurde abgelehnt oder ist auf diesem System "
                                           "nicht möglich.";
    QTest::newRow("dialog dismissed") << QByteArray("Error executing command as another user: Request dismissed") << 126
                                      << QString();
}

// Runs the prompt through a fake pkexec twice: for a list of steps, then for approving the helper.
// Both must give the same reason, each in a sentence of its own.
void TestPrivileged::pkexecSaysWhy()
{
    QFETCH(QByteArray, error);
    QFETCH(int, status);
    QFETCH(QString, why);
    setEnabled(false);
    MacTree machine(QStringLiteral("root"));
    machine.fakeTool(QStringLiteral("/usr/bin/pkexec"), {}, status, error + '\n');
    machine.fakeTool(QStringLiteral("/usr/bin/systemctl"));
    Privileged::Environment env = Privileged::environment();
    env.promptRunner = {}; // the prompt tool through Shell, as in the app
    Privileged::setEnvironment(env);

    const QList<PrivilegedOp> ops = threeOps();
    const Privileged::Outcome out = Privileged::perform(ops, false, QStringLiteral("x"));
    const Privileged::Failure expected = why.isEmpty()
        ? Privileged::Failure{Privileged::cancelledText(), true}
        : Privileged::Failure{QStringLiteral("Der Vorgang mit Administratorrechten ist fehlgeschlagen: ") + why, false};
    QCOMPARE(out.failure, std::optional<Privileged::Failure>(expected));
    // The fake pkexec ends without running its arguments, so no file may be missing.
    for (const PrivilegedOp &op : ops)
        QVERIFY(QFileInfo::exists(op.path()));

    // The approval on the machine's own root: the systemd units' step under
    // the prompt.
    env.registration.reset();
    Privileged::setEnvironment(env);
    // The approval step depends on the root in use. On the machine's own root it is a systemctl
    // command, while on a separate root it writes a record, as ownRootRegistersInItsRecord()
    // shows.
    Paths::setSystemRoot(QStringLiteral("/"));
    const QString step = Privileged::approvalStep();
    QCOMPARE(step, QStringLiteral("systemctl enable --now com.pelkam.Quorvel.Helper.socket"));
    const std::optional<QString> approval = Privileged::approveHelper();
    // Puts the case's tree back before comparing. A failed comparison returns at once and would
    // otherwise leave the machine's root in place.
    m_tree->activate();
    QCOMPARE(approval, std::optional<QString>(why.isEmpty() ? Privileged::cancelledText()
                                                              : QStringLiteral("Der Hilfsdienst ist angemeldet, aber nicht "
                                                                               "eingeschaltet: ")
                                                         + why + QStringLiteral(" Quorvel fragt weiterhin nach dem Passwort.")));
    QCOMPARE(machine.calls(QStringLiteral("/usr/bin/pkexec")).size(), 2);
    QCOMPARE(machine.calls(QStringLiteral("/usr/bin/pkexec")).last().mid(0, 2),
             (QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c")}));
    // systemctl appears just as an argument of pkexec here, so its own fake must not have been
    // called.
    QVERIFY(machine.calls(QStringLiteral("/usr/bin/systemctl")).isEmpty());
}

// Through the prompt, the approval runs the units' step; a step that fails
// says so with the service manager's words.
void TestPrivileged::approvalStepUnderThePrompt()
{
    MacTree machine(QStringLiteral("root"));
    // pkexec that lets the user in: runs what it is given.
    machine.fakeToolScript(QStringLiteral("/usr/bin/pkexec"), "exec \"$@\"\n");
    const QString systemctl = machine.fakeTool(QStringLiteral("/usr/bin/systemctl"));
    Privileged::Environment env = Privileged::environment();
    env.promptRunner = {};
    env.registration.reset();
    Privileged::setEnvironment(env);
    Paths::setSystemRoot(QStringLiteral("/"));
    const std::optional<QString> approved = Privileged::approveHelper();
    // Replaces the working systemctl by a failing one at the same path. The recorded calls of both
    // are read together below, which is why the same command is expected twice.
    machine.fakeTool(QStringLiteral("/usr/bin/systemctl"), {}, 1,
                     "Failed to enable unit: Unit file com.pelkam.Quorvel.Helper.socket does not exist.\n");
    const std::optional<QString> failed = Privileged::approveHelper();
    // Both answers were kept in variables so that the tree is back in place before the first
    // comparison can end the case.
    m_tree->activate();
    QCOMPARE(approved, std::nullopt);
    QCOMPARE(failed, std::optional<QString>(QStringLiteral(
                         "Der Hilfsdienst ist angemeldet, aber nicht eingeschaltet: „systemctl enable --now "
                         "com.pelkam.Quorvel.Helper.socket“ ist fehlgeschlagen (Failed to enable unit: Unit file "
                         "com.pelkam.Quorvel.Helper.socket does not exist.). Quorvel fragt weiterhin nach dem Passwort.")));
    const QStringList enable{QStringLiteral("enable"), QStringLiteral("--now"), QStringLiteral("com.pelkam.Quorvel.Helper.socket")};
    QCOMPARE(machine.calls(QStringLiteral("/usr/bin/systemctl")), (QList<QStringList>{enable, enable}));
    Q_UNUSED(systemctl);
}

// On the prompt way there is no helper to refuse a path, so the policy has to sort out steps
// before the command line is built. The system file belongs to the test and could be removed; the
// policy alone keeps it.
void TestPrivileged::policyAppliesOnThePromptWay()
{
    setEnabled(false);
    const QString ok1 = m_work + QStringLiteral("/ok1");
    const QString ok2 = m_work + QStringLiteral("/ok2");
    QVERIFY(touchPrivileged(ok1));
    QVERIFY(touchPrivileged(ok2));
    const QString system = m_tree->writeFile(QStringLiteral("/private/etc/important"), "keep");
    const QList<PrivilegedOp> ops = {PrivilegedOp::remove(ok1), PrivilegedOp::remove(system),
                                     PrivilegedOp::remove(ok2)};

    // Every step: the refused one is left out of the line, the others run.
    Privileged::Outcome out = Privileged::perform(ops, false, {});
    QCOMPARE(out.results, (Results{std::nullopt, QStringLiteral("Systembereich"), std::nullopt}));
    QVERIFY(QFileInfo::exists(system));
    QVERIFY(!QFileInfo::exists(ok1) && !QFileInfo::exists(ok2));
    // The refused path must not even be named in the command that would run with administrator
    // rights.
    QVERIFY(!PromptLine::names(PromptLine::of(m_promptCalls.last()), system));

    // Stop on error: what comes before runs, what comes after does not.
    QVERIFY(touchPrivileged(ok1));
    QVERIFY(touchPrivileged(ok2));
    out = Privileged::perform(ops, true, {});
    // A refused step counts as a failed one at its own place: ok1 comes before it and is removed,
    // ok2 comes after it and is not.
    QCOMPARE(out.results, (Results{std::nullopt, QStringLiteral("Systembereich"), notPerformed}));
    QVERIFY(!QFileInfo::exists(ok1));
    QVERIFY(QFileInfo::exists(ok2));

    // Nothing allowed: no prompt at all.
    const qsizetype calls = m_promptCalls.size();
    out = Privileged::perform({PrivilegedOp::remove(system), PrivilegedOp::remove(QStringLiteral("relative"))}, false, {});
    QCOMPARE(out.results, (Results{QStringLiteral("Systembereich"), QStringLiteral("Ungültiger Pfad")}));
    QCOMPARE(m_promptCalls.size(), calls);
}

// The first text is the cause and the later one a consequence, so require() reports the missing
// source and not the skipped step.
void TestPrivileged::requireGivesFirstFailure()
{
    setEnabled(true);
    m_helper->setReply([](const QByteArray &) {
        return response({std::nullopt, QStringLiteral("Quelle fehlt"), QStringLiteral(
                                                                             "Nicht ausgeführt (vorheriger Schritt fehlgeschlagen)")});
    });
    QCOMPARE(Privileged::require(threeOps(), {}), (Privileged::Failure{QStringLiteral("Quelle fehlt"), false}));
    const QByteArray sent = m_helper->requests().last();
    // require() asks the helper to stop on errors by itself; its callers pass no such flag.
    QVERIFY(PrivilegedRequest::fromJson(sent)->stopOnError);

    m_helper->setReply([](const QByteArray &) { return response(Results(3)); });
    QCOMPARE(Privileged::require(threeOps(), {}), std::nullopt);
}

// The first four rows take the status straight from the registration. In the others a file of the
// bundle is gone, which outweighs a registration that says enabled.
void TestPrivileged::helperStatusMapping_data()
{
    QTest::addColumn<QString>("missing"); // a file of the bundle taken away
    QTest::addColumn<ServiceRegistration::Status>("registration");
    QTest::addColumn<HelperStatus>("expected");
    using S = ServiceRegistration::Status;
    QTest::newRow("enabled") << QString() << S::enabled << HelperStatus::enabled;
    QTest::newRow("approval") << QString() << S::requiresApproval << HelperStatus::requiresApproval;
    QTest::newRow("not registered") << QString() << S::notRegistered << HelperStatus::notRegistered;
    QTest::newRow("no service manager") << QString() << S::unavailable << HelperStatus::unavailable;
    const QString daemons = QStringLiteral("Contents/Library/LaunchDaemons/com.pelkam.Quorvel.Helper.");
    QTest::newRow("no helper program") << QStringLiteral("Contents/MacOS/QuorvelHelper") << S::enabled
                                       << HelperStatus::unavailable;
    for (const char *suffix : {"plist", "service", "socket"})
        QTest::addRow("no .%s", suffix) << daemons + QLatin1String(suffix) << S::enabled << HelperStatus::unavailable;
}

void TestPrivileged::helperStatusMapping()
{
    QFETCH(QString, missing);
    QFETCH(ServiceRegistration::Status, registration);
    QFETCH(HelperStatus, expected);
    m_registration->current = registration;
    // Each row works on the bundle init() has just built, so at most one file is missing at a
    // time.
    if (!missing.isEmpty())
        QVERIFY(QFile::remove(m_bundle + QLatin1Char('/') + missing));
    QCOMPARE(Privileged::helperIsBundled(), missing.isEmpty());
    QCOMPARE(Privileged::helperStatus(), expected);
}

// An error from the registration reaches the caller word for word. Unregistering returns a future,
// so the case has to wait before it reads the result.
void TestPrivileged::registerAndUnregister()
{
    m_registration->current = ServiceRegistration::Status::notRegistered;
    m_registration->registerError = QStringLiteral("Access denied");
    QCOMPARE(Privileged::registerHelper(), std::optional<QString>(QStringLiteral("Access denied")));
    QCOMPARE(m_registration->registers, 1);
    QFuture<std::optional<QString>> f = Privileged::unregisterHelper();
    f.waitForFinished();
    QCOMPARE(f.result(), std::nullopt);
    QCOMPARE(m_registration->unregisters, 1);
}

// Goes through the three answers in turn with running counts. Later leaves nothing stored and
// comes again with each prompt; allow and never store the dismissal, and no further offer follows.
void TestPrivileged::offerAnswers()
{
    Defaults &defaults = Defaults::shared();
    const QString key = QStringLiteral("helperPromptDismissed");
    defaults.remove(key);
    setEnabled(false);

    // "Später": asked again before the next prompt.
    m_offerAnswer = OfferAnswer::later;
    Privileged::perform(threeOps(), false, {});
    Privileged::perform(threeOps(), false, {});
    QCOMPARE(m_offers, 2);
    QCOMPARE(m_registration->registers, 0);
    QVERIFY(!defaults.value(key).toBool());
    QCOMPARE(m_promptCalls.size(), 2); // the step itself still runs with the password

    // "Einmal freigeben" while approval is pending: register (off the GUI
    // thread), show the approval place, never ask again. The approval
    // settings speak for themselves: no notice.
    QList<QStringList> told;
    Privileged::Environment env = Privileged::environment();
    env.failureNotice = [&told](const QString &message, const QString &information) { told << QStringList{message, information}; };
    Privileged::setEnvironment(env);
    m_offerAnswer = OfferAnswer::allow;
    m_registration->afterRegister = ServiceRegistration::Status::requiresApproval;
    Privileged::perform(threeOps(), false, {});
    QCOMPARE(m_offers, 3);
    // Waits with a running event loop, because registering happens on another thread after
    // perform() has returned. The dismissal is stored at the end of that work, so the counters are
    // read after it.
    QTRY_COMPARE(defaults.value(key), QVariant(true));
    QCOMPARE(m_registration->registers, 1);
    QCOMPARE(m_registration->opened, 1);
    QVERIFY(told.isEmpty());
    Privileged::perform(threeOps(), false, {});
    // The count stays at 3 although a prompt was needed again, since the stored dismissal holds
    // back the offer.
    QCOMPARE(m_offers, 3);

    // "Nicht mehr fragen".
    defaults.remove(key);
    m_offerAnswer = OfferAnswer::never;
    Privileged::offerHelperIfNeeded();
    // The second call finds the dismissal stored by the first, so the two together add one offer:
    // 3 becomes 4.
    Privileged::offerHelperIfNeeded();
    QCOMPARE(m_offers, 4);
    QCOMPARE(m_registration->registers, 1);
    QCOMPARE(defaults.value(key), QVariant(true));
    // No entry is false, so each offer so far was presented on the main thread.
    QVERIFY(m_offerOnGuiThread.indexOf(false) < 0);

    const Privileged::OfferTexts t = Privileged::offerTexts();
    QCOMPARE(t.message, QStringLiteral("Künftig ohne Passwort-Abfrage?"));
    // The closing sentence depends on the system. Where no prompt exists another one takes its
    // place, as offerSaysSoWithoutASystemBus() checks.
    QVERIFY(t.informative.endsWith(QStringLiteral("gespeichert.\n\nDieser Schritt läuft noch mit Passwort.")));
    QCOMPARE((QStringList{t.allow, t.later, t.never}),
             (QStringList{QStringLiteral("Einmal freigeben"), QStringLiteral("Später"), QStringLiteral("Nicht mehr fragen")}));
}

// The dismissal is removed first, so the status alone decides. The count goes 0, 1, 1: an enabled
// helper needs no offer, and one lacking from the bundle cannot be offered.
void TestPrivileged::offerConditions()
{
    Defaults::shared().remove(QStringLiteral("helperPromptDismissed"));
    // Enabled: no offer.
    setEnabled(true);
    Privileged::offerHelperIfNeeded();
    QCOMPARE(m_offers, 0);
    // Registered and waiting for approval: offered.
    setEnabled(false);
    Privileged::offerHelperIfNeeded();
    QCOMPARE(m_offers, 1);
    // Not carried by the bundle: never.
    QVERIFY(QFile::remove(m_bundle + QStringLiteral("/Contents/MacOS/QuorvelHelper")));
    Privileged::offerHelperIfNeeded();
    QCOMPARE(m_offers, 1);
}

void TestPrivileged::offerFromBackgroundDoesNotWait()
{
    Defaults::shared().remove(QStringLiteral("helperPromptDismissed"));
    setEnabled(false);
    // The presenter keeps the answer for later, like an alert the user has
    // not answered yet.
    std::function<void(OfferAnswer)> pendingAnswer;
    Privileged::Environment env = Privileged::environment();
    env.offerPresenter = [&](std::function<void(OfferAnswer)> answer) {
        ++m_offers;
        m_offerOnGuiThread.append(QThread::currentThread() == QCoreApplication::instance()->thread());
        pendingAnswer = answer;
    };
    Privileged::setEnvironment(env);

    // A plain thread: the GUI thread joins it without handling events, so a
    // background call that waited for the answer would never finish.
    const QList<PrivilegedOp> ops = threeOps();
    Privileged::Outcome outcome;
    // join() returns with the steps done and no offer shown: the offer is merely queued for the
    // main thread, which handles no events until the wait below.
    std::thread([&] { outcome = Privileged::perform(ops, false, {}); }).join();
    QCOMPARE(outcome.results, Results(3));
    QCOMPARE(m_offers, 0);

    QTRY_COMPARE(m_offers, 1);
    QCOMPARE(m_offerOnGuiThread, QList<bool>{true});
    // Still open: a second call does not stack another alert.
    std::thread([&] { outcome = Privileged::perform(ops, false, {}); }).join();
    // Gives a wrongly queued second offer the chance to arrive before the count is read.
    QCoreApplication::processEvents();
    QCOMPARE(m_offers, 1);
    // The answer comes long after the presenter returned and must still be stored. It also closes
    // the open offer, so none is left for the next case.
    pendingAnswer(OfferAnswer::never);
    QCOMPARE(Defaults::shared().value(QStringLiteral("helperPromptDismissed")), QVariant(true));
}

// A system without a password prompt (no polkit here): the step waits for
// the offer's answer and, once "Einmal freigeben" has approved the helper,
// runs through it instead of failing at the prompt. Known missing, the next
// offer says the step runs only once the helper is approved, and comes
// before any prompt; "Später" then fails with the prompt's reason, one offer
// per step.
void TestPrivileged::offerFirstWhereNoPromptExists()
{
    Defaults::shared().remove(QStringLiteral("helperPromptDismissed"));
    m_registration->current = ServiceRegistration::Status::notRegistered;
    // Registering leads straight to an enabled helper, so a single answer is enough for the
    // waiting step to go on through it.
    m_registration->afterRegister = ServiceRegistration::Status::enabled;
    // Status 127 with this text means polkit cannot be reached, which the code takes as a system
    // without a prompt and remembers.
    m_prompt = [](const QStringList &) {
        return AdminPrompt::ToolResult{127, {}, QStringLiteral("Error getting authority: Error initializing authority: "
                                                               "Could not connect: No such file or directory")};
    };
    QStringList offered;
    QList<QStringList> told;
    Privileged::Environment env = Privileged::environment();
    env.offerPresenter = [&](std::function<void(OfferAnswer)> answer) {
        ++m_offers;
        offered << Privileged::offerTexts().informative;
        answer(m_offerAnswer);
    };
    env.failureNotice = [&told](const QString &message, const QString &information) { told << QStringList{message, information}; };
    Privileged::setEnvironment(env);
    // Before a prompt has failed, the offer must not claim that there is none.
    QVERIFY(!Privileged::offerTexts().informative.contains(QStringLiteral("keine Passwortabfrage")));

    m_helper->setReply([](const QByteArray &) { return response({std::nullopt, std::nullopt, std::nullopt}); });
    m_offerAnswer = OfferAnswer::allow;
    const QList<PrivilegedOp> ops = threeOps();
    // perform() runs on a worker because it waits for the offer's answer, while the presenter
    // needs this thread to handle events. Called directly, the two would wait for each other.
    QFuture<Privileged::Outcome> first = WaitingWork::run([ops] { return Privileged::perform(ops, true, {}); });
    QTRY_VERIFY_WITH_TIMEOUT(first.isFinished(), 120000);
    QCOMPARE(first.result().failure, std::nullopt);
    // The first step tries the prompt once, fails there, gets its offer answered and is then done
    // by the helper: one prompt, one offer, one request.
    QCOMPARE(first.result().results, Results(3));
    QCOMPARE(m_offers, 1);
    QCOMPARE(m_registration->registers, 1);
    QCOMPARE(m_helper->requests().size(), 1);
    QCOMPARE(m_promptCalls.size(), 1);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().first(), QStringLiteral("Hilfsdienst freigegeben"));

    // Known missing now: the offer says so and comes before any prompt.
    m_registration->current = ServiceRegistration::Status::notRegistered;
    // Allowing the first offer changed the status and stored the dismissal, so both are set back
    // to get another offer.
    m_registration->afterRegister = ServiceRegistration::Status::enabled;
    Defaults::shared().remove(QStringLiteral("helperPromptDismissed"));
    QFuture<Privileged::Outcome> second = WaitingWork::run([ops] { return Privileged::perform(ops, true, {}); });
    QTRY_VERIFY_WITH_TIMEOUT(second.isFinished(), 120000);
    QCOMPARE(second.result().results, Results(3));
    QCOMPARE(m_offers, 2);
    // Still one prompt in all: now that the lack of a prompt is known, the second step goes from
    // the offer to the helper without trying it.
    QCOMPARE(m_promptCalls.size(), 1);
    QCOMPARE(m_helper->requests().size(), 2);
    QVERIFY2(offered.last().endsWith(QStringLiteral("Auf diesem System gibt es keine Passwortabfrage: Dieser Schritt "
                                                    "läuft erst, wenn der Hilfsdienst freigegeben ist.")),
             qPrintable(offered.last()));

    // "Später": the prompt's reason, and no second offer for the same step.
    m_registration->current = ServiceRegistration::Status::notRegistered;
    Defaults::shared().remove(QStringLiteral("helperPromptDismissed"));
    m_offerAnswer = OfferAnswer::later;
    QFuture<Privileged::Outcome> later = WaitingWork::run([ops] { return Privileged::perform(ops, true, {}); });
    QTRY_VERIFY_WITH_TIMEOUT(later.isFinished(), 120000);
    QVERIFY(later.result().failure);
    QVERIFY2(later.result().failure->message.contains(QStringLiteral("Es steht keine Passwortabfrage zur Verfügung")),
             qPrintable(later.result().failure->message));
    QCOMPARE(m_offers, 3);
    // Declining sends the step to the prompt after all, the second call in this case, and its
    // reason becomes the failure. The helper's count stays at 2.
    QCOMPARE(m_promptCalls.size(), 2);
    QCOMPARE(m_helper->requests().size(), 2);
}

// The app ends while a step waits for the offer's answer (a system without
// a password prompt, where the step runs only through the helper): the step
// ends as cancelled, without a prompt or a call of the helper, so that its
// worker, which the app's end waits for, ends too; no offer comes after.
void TestPrivileged::offerOpenAtQuitEndsTheStep()
{
    Defaults::shared().remove(QStringLiteral("helperPromptDismissed"));
    m_registration->current = ServiceRegistration::Status::notRegistered;
    std::function<void(OfferAnswer)> pending;
    Privileged::Environment env = Privileged::environment();
    env.offerPresenter = [&](std::function<void(OfferAnswer)> answer) {
        ++m_offers;
        // Keeps the answer without ever giving it, so that just the app's end can release the
        // step.
        pending = answer;
    };
    Privileged::setEnvironment(env);
    // Marks the prompt as missing beforehand. Otherwise the step would go to the prompt first and
    // not wait for the offer.
    Privileged::detail::noteNoPrompt();
    // Whatever happens, no offer stays open for the next case.
    auto forget = qScopeGuard([] {
        // These states belong to the process and not to the case. The guard also runs when a check
        // fails and leaves early, so later cases do not start with an ending app.
        Privileged::endOffersAtQuit();
        Privileged::detail::forgetAppEnding();
        Privileged::detail::forgetNoPrompt();
    });

    const QList<PrivilegedOp> ops = threeOps();
    QFuture<Privileged::Outcome> step = WaitingWork::run([ops] { return Privileged::perform(ops, true, {}); });
    QTRY_COMPARE_WITH_TIMEOUT(m_offers, 1, 120000);
    // Shows that the step really is waiting; without this the check after the app's end would
    // prove nothing.
    QVERIFY(!step.isFinished());
    Privileged::endOffersAtQuit();
    QTRY_VERIFY_WITH_TIMEOUT(step.isFinished(), 120000);
    QVERIFY(step.result().failure);
    // Marked as cancelled, because the end of the app is not an error of the step.
    QVERIFY(step.result().failure->cancelled);
    QVERIFY(m_promptCalls.isEmpty());
    QVERIFY(m_helper->requests().isEmpty());

    QFuture<Privileged::Outcome> after = WaitingWork::run([ops] { return Privileged::perform(ops, true, {}); });
    QTRY_VERIFY_WITH_TIMEOUT(after.isFinished(), 120000);
    QVERIFY(after.result().failure);
    // Lets a queued offer arrive before the count is compared, since it would otherwise go
    // unnoticed.
    QCoreApplication::processEvents();
    QCOMPARE(m_offers, 1);
    QVERIFY(m_promptCalls.isEmpty());
}

// A prompt tool that is there but does not start is named with the system's
// reason, and this system still has a prompt: the next step asks again.
// Only a tool that is missing or not executable means there is none.
void TestPrivileged::promptThatWillNotStartSaysWhy_data()
{
    // Picks how the tool is broken: 0 overwrites it with bytes that are no program, 1 passes too
    // long an argument, 2 takes away the right to execute, 3 deletes it. The last column says
    // whether the system then counts as having no prompt.
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("why");
    QTest::addColumn<bool>("absent");
    const QString head = QStringLiteral("Die Passwortabfrage (/usr/bin/pkexec) ließ sich nicht starten");
    const QString missing = head + QStringLiteral(" – sie fehlt auf diesem System oder ist nicht ausführbar.");
    // qt_error_string() gives the system's own words for the error number, so the expected text
    // follows the machine's language.
    QTest::newRow("not a program the system runs") << 0 << head + QStringLiteral(": ") + qt_error_string(ENOEXEC) << false;
    QTest::newRow("a command too long for one argument") << 1 << head + QStringLiteral(": ") + qt_error_string(E2BIG)
                                                         << false;
    QTest::newRow("not executable") << 2 << missing << true;
    QTest::newRow("missing") << 3 << missing << true;
}

void TestPrivileged::promptThatWillNotStartSaysWhy()
{
    QFETCH(int, form);
    QFETCH(QString, why);
    QFETCH(bool, absent);
    setEnabled(false);
    // A system bus to reach polkit: whether the prompt is there is the tool's alone.
    const QByteArray bus = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    const bool hadBus = qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS");
    // The variable belongs to the whole process. Unset and empty are different states, so the
    // guard restores the one that was there.
    auto restore = qScopeGuard([&] {
        if (hadBus)
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus);
        else
            qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    });
    const QString socket = m_tree->writeFile(QStringLiteral("/run/dbus/system_bus_socket"));
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", QFile::encodeName(QStringLiteral("unix:path=") + socket));

    MacTree machine(QStringLiteral("root"));
    const QString tool = QStringLiteral("/usr/bin/pkexec");
    const QString pkexec = machine.fakeTool(tool);
    if (form == 0) {
        // Truncating keeps the file's permissions, so it still looks executable. It has neither a
        // #! line nor a known program header, and the system refuses to run it.
        QFile f(pkexec);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("\x01\x02 kein Programm\n"));
    } else if (form == 2) {
        // With no execute bit at all even root cannot start the file, so the row works for
        // whichever user runs the test.
        QCOMPARE(::chmod(QFile::encodeName(pkexec).constData(), 0644), 0);
    } else if (form == 3) {
        QVERIFY(QFile::remove(pkexec));
    }
    Privileged::Environment env = Privileged::environment();
    env.promptRunner = {}; // the prompt tool through Shell, as in the app
    Privileged::setEnvironment(env);

    // Linux limits a single argument to 128 KiB, which is 131072 bytes with common page sizes. The
    // argument here has 200 * 1024 = 204800, so the start fails with E2BIG.
    if (form == 1) {
        // The password way never hands over such a line; any other command
        // that did would be told so.
        const AdminPrompt::ToolResult r = Privileged::detail::promptRunner(env)(
            tool, {QStringLiteral("/bin/sh"), QStringLiteral("-c"), QString(200 * 1024, QLatin1Char('x'))}, 60);
        const AdminPrompt::Result run{AdminPrompt::verdict(r.status, r.error), r.output, r.error, r.status};
        QCOMPARE(Privileged::detail::promptWhy(run, tool), why);
        QCOMPARE(Privileged::detail::noPromptHere(run), absent);
        return;
    }
    const QList<PrivilegedOp> ops = threeOps();
    const Privileged::Outcome out = Privileged::perform(ops, false, QStringLiteral("x"));
    QCOMPARE(out.failure, std::optional<Privileged::Failure>(Privileged::Failure{
                              QStringLiteral("Der Vorgang mit Administratorrechten ist fehlgeschlagen: ") + why, false}));
    // The prompt did not start, so no step may have run.
    for (const PrivilegedOp &op : ops)
        QVERIFY(QFileInfo::exists(op.path()));
    // This remembered answer decides whether the next step tries the prompt again or begins with
    // the offer.
    QCOMPARE(Privileged::detail::promptKnownMissing(Privileged::environment()), absent);
}

// The real prompt tool with no system bus to reach polkit (a container, a
// machine without a session of its own): the very first offer already says
// the step runs only once the helper is approved. A bus that is there leaves
// the usual sentence.
void TestPrivileged::offerSaysSoWithoutASystemBus()
{
#if defined(__APPLE__)
    QSKIP("the Mac's prompt needs no system bus");
#endif
    const QByteArray before = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    const bool had = qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS");
    auto restore = qScopeGuard([&] {
        if (had)
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", before);
        else
            qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    });
    Privileged::Environment env = Privileged::environment();
    // An empty runner selects the real prompt tool, so the offer's text depends on what this
    // machine has.
    env.promptRunner = {};
    Privileged::setEnvironment(env);
    const QString missing = QStringLiteral("Auf diesem System gibt es keine Passwortabfrage: Dieser Schritt läuft "
                                           "erst, wenn der Hilfsdienst freigegeben ist.");
    // Points to a socket that does not exist in the tree. This check holds with or without pkexec
    // on the machine, so it comes before the skip below.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS",
            QFile::encodeName(QStringLiteral("unix:path=") + m_tree->path(QStringLiteral("/run/dbus/kein Bus"))));
    QVERIFY(Privileged::offerTexts().informative.endsWith(missing));
    if (ToolTable::resolve(QStringLiteral("/usr/bin/pkexec")).isEmpty())
        QSKIP("no pkexec here: the prompt is missing whatever the bus");
    const QString socket = m_tree->writeFile(QStringLiteral("/run/dbus/system_bus_socket"));
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", QFile::encodeName(QStringLiteral("unix:path=") + socket));
    // The same process now gets the usual sentence, so the lack of a bus is looked at again for
    // each offer and not remembered.
    QVERIFY(Privileged::offerTexts().informative.endsWith(QStringLiteral("Dieser Schritt läuft noch mit Passwort.")));
}

// Square brackets mark what was looked up in the translation table, and nested ones show a
// sentence and its reason looked up separately. Text without brackets passed through unchanged.
void TestPrivileged::helperMessage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // With an English-style table every listed text is looked up; the
    // composite is rebuilt around its translated inner word.
    QTest::newRow("listed") << QStringLiteral("Systembereich") << QStringLiteral("[Systembereich]");
    // The inner word becomes [Systembereich] and is put into the translated sentence [Leads to
    // (%1)], which gives [Leads to ([Systembereich])].
    QTest::newRow("composite") << QStringLiteral("Führt an einen geschützten Ort (Systembereich)")
                               << QStringLiteral("[Leads to ([Systembereich])]");
    // Without the closing parenthesis the text does not have the known form, so it stays whole
    // instead of being translated in part.
    QTest::newRow("prefix without parenthesis") << QStringLiteral("Führt an einen geschützten Ort (Systembereich")
                                                << QStringLiteral("Führt an einen geschützten Ort (Systembereich");
    QTest::newRow("not listed") << QStringLiteral("Papierkorb eines anderen Benutzers")
                                << QStringLiteral("Papierkorb eines anderen Benutzers");
    QTest::newRow("tool text") << QStringLiteral("chown: Operation not permitted")
                               << QStringLiteral("chown: Operation not permitted");
    // The helper's sentences about an item name it by its place here
    // ("<here>"); the user reads the Mac's name ("<mac>"), and the reason in
    // the interface language.
    const QString here = QStringLiteral("<here>");
    // These marks are replaced in helperMessage(), since the tree and its paths do not exist yet
    // while the table is filled.
    const QString mac = QStringLiteral("<mac>");
    QTest::newRow("failure of the file system")
        << QStringLiteral("„%1“ ließ sich nicht löschen: wird gerade benutzt").arg(here)
        << QStringLiteral("[„%1“ ließ sich nicht löschen: [wird gerade benutzt]]").arg(mac);
    QTest::newRow("failure without a reason of its own")
        << QStringLiteral("Der Besitzer von „%1“ ließ sich nicht ändern: Systemfehler 4242").arg(here)
        << QStringLiteral("[Der Besitzer von „%1“ ließ sich nicht ändern: [Systemfehler 4242]]").arg(mac);
    QTest::newRow("mount kept") << QStringLiteral("„%1“ ist ein eingehängter Ordner und bleibt unberührt.").arg(here)
                                << QStringLiteral("[„%1“ ist ein eingehängter Ordner und bleibt unberührt.]").arg(mac);
    QTest::newRow("volume kept")
        << QStringLiteral("„%1“ liegt auf einem anderen Volume und bleibt unberührt.").arg(here)
        << QStringLiteral("[„%1“ liegt auf einem anderen Volume und bleibt unberührt.]").arg(mac);
    QTest::newRow("changed meanwhile") << QStringLiteral("%1: wurde während der Arbeit verändert").arg(here)
                                       << QStringLiteral("[%1: wurde während der Arbeit verändert]").arg(mac);
    // An unknown reason leaves the entire text as it came, the path included, so here stays in the
    // expected text instead of mac.
    QTest::newRow("unknown reason passes") << QStringLiteral("„%1“ ließ sich nicht löschen: weil").arg(here)
                                           << QStringLiteral("„%1“ ließ sich nicht löschen: weil").arg(here);
}

namespace {
// Marks every text it translates, so the test sees which were looked up.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string tells Qt that there is no translation, so texts from other contexts keep
        // their source wording.
        if (qstrcmp(context, "HelperMessage") != 0)
            return {};
        const QString s = QString::fromUtf8(source);
        // This one sentence gets a different wording, which shows that its form comes from the
        // table and not from the German text.
        if (s == QStringLiteral("Führt an einen geschützten Ort (%1)"))
            return QStringLiteral("[Leads to (%1)]");
        return QLatin1Char('[') + s + QLatin1Char(']');
    }
    // QTranslator counts as empty until a file is loaded. This one translates in code, so it has
    // to say that it has content.
    bool isEmpty() const override { return false; }
};
} // namespace

void TestPrivileged::helperMessage()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The name holds a colon and a blank, the same characters that separate a sentence from its
    // reason. Splitting the text at the first such pair would cut the path in two.
    const QString item = QStringLiteral("/Library/Caches/Größe: Cache");
    text.replace(QStringLiteral("<here>"), Paths::home() + item);
    expected.replace(QStringLiteral("<here>"), Paths::home() + item);
    expected.replace(QStringLiteral("<mac>"), Paths::macHome() + item);
    // If both homes were equal, the rows that expect the path to be renamed would pass without any
    // renaming.
    QVERIFY(Paths::home() != Paths::macHome());
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    const QString result = HelperMessage::localized(text);
    // Removed before the comparison, because a failed one returns at once and the translator is a
    // local object.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(result, expected);
}

// systemctl is-enabled ends with 1 for several states it does know, such as linked and disabled,
// so the printed word decides and not the exit code. Nothing printed means that the unit is
// unknown.
void TestPrivileged::systemdStatus_data()
{
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<ServiceRegistration::Status>("expected");
    using S = ServiceRegistration::Status;
    QTest::newRow("enabled") << QByteArray("enabled\n") << 0 << QByteArray() << S::enabled;
    // A static unit cannot be enabled itself; something else starts it, as a socket does. It
    // therefore counts as enabled.
    QTest::newRow("socket-activated") << QByteArray("static\n") << 0 << QByteArray() << S::enabled;
    QTest::newRow("linked") << QByteArray("linked\n") << 1 << QByteArray() << S::requiresApproval;
    QTest::newRow("disabled") << QByteArray("disabled\n") << 1 << QByteArray() << S::requiresApproval;
    QTest::newRow("masked") << QByteArray("masked\n") << 1 << QByteArray() << S::requiresApproval;
    QTest::newRow("unknown unit")
        << QByteArray() << 1
        << QByteArray("Failed to get unit file state for com.pelkam.Quorvel.Helper.service: No such file or directory\n")
        << S::notRegistered;
}

void TestPrivileged::systemdStatus()
{
    QFETCH(QByteArray, out);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    QFETCH(ServiceRegistration::Status, expected);
    const QString systemctl = QStringLiteral("/usr/bin/systemctl");
    m_tree->fakeTool(systemctl, out, exitCode, err);
    SystemdServiceRegistration reg(QStringLiteral("com.pelkam.Quorvel.Helper.service"), QStringLiteral("/x.service"));
    QCOMPARE(reg.status(), expected);
    QCOMPARE(m_tree->calls(systemctl),
             (QList<QStringList>{{QStringLiteral("is-enabled"), QStringLiteral("com.pelkam.Quorvel.Helper.service")}}));
}

// Follows one registration from a tree without systemctl to one whose systemctl refuses and then
// to one that accepts. The same object must notice each change, so it may not remember what it
// found before.
void TestPrivileged::systemdRegistration()
{
    const QString unit = m_bundle + QStringLiteral("/Contents/Library/LaunchDaemons/com.pelkam.Quorvel.Helper.service");
    SystemdServiceRegistration reg(QStringLiteral("com.pelkam.Quorvel.Helper.service"), unit);
    // No systemctl in this tree: no service manager to ask.
    QCOMPARE(reg.status(), ServiceRegistration::Status::unavailable);
    QVERIFY(reg.registerService().has_value());
    QVERIFY(!reg.openApprovalSettings());

    const QString systemctl = QStringLiteral("/usr/bin/systemctl");
    m_tree->fakeTool(systemctl, {}, 1, "Access denied\n");
    // The error is what systemctl printed, without the newline at its end.
    QCOMPARE(reg.registerService(), std::optional<QString>(QStringLiteral("Access denied")));
    m_tree->fakeTool(systemctl);
    QCOMPARE(reg.unregisterService(), std::nullopt);
    const QList<QStringList> calls = m_tree->calls(systemctl);
    // Linking takes the path of the unit file, since systemd does not know the unit yet; disabling
    // takes its name.
    QCOMPARE(calls.first(), (QStringList{QStringLiteral("link"), unit}));
    QCOMPARE(calls.last(), (QStringList{QStringLiteral("disable"), QStringLiteral("com.pelkam.Quorvel.Helper.service")}));
}

// Registration links units whose programs systemd runs as root: each one
// their Exec lines start, read as systemd reads them, must be root's alone;
// one that cannot be told without systemd refuses too. A refused
// registration never calls the stand-in systemctl.
void TestPrivileged::unitProgramsRootRuns_data()
{
    QTest::addColumn<QByteArray>("exec");
    QTest::addColumn<QString>("refusal"); // empty: linked
    // Two kinds of refusal are told apart: a program that others than root can change, and a line
    // whose program cannot be told for certain.
    const QString changeable = QStringLiteral("kann von anderen Benutzern als root verändert werden");
    const QString unclear = QStringLiteral("nicht eindeutig");
    QTest::newRow("root's program, quoted") << QByteArray("ExecStart=\"@ROOT@\" --client x") << QString();
    // The minus sign lets systemd ignore a failure, and the at sign makes the next word the
    // program's own name. Both have to be taken off to find the path.
    QTest::newRow("root's program, prefixes") << QByteArray("ExecStart=-@\"@ROOT@\" name") << QString();
    // A link is as safe as the folder it lies in.
    QTest::newRow("root's program through root's link") << QByteArray("ExecStart=\"@ROOTLINK@\"") << QString();
    QTest::newRow("root's program through the user's link") << QByteArray("ExecStart=\"@USERLINK@\"") << changeable;
    // Missing, in a folder where others may add it (sticky or not).
    QTest::newRow("missing, in a folder others may add to") << QByteArray("ExecStart=\"@OPEN@/fehlt\"") << changeable;
    QTest::newRow("the user's program") << QByteArray("ExecStart=\"@USER@\"") << changeable;
    // The main program is root's, but the one before it would run as root as well, so one bad line
    // is enough to refuse.
    QTest::newRow("the user's program before it") << QByteArray("ExecStartPre=+\"@USER@\"\nExecStart=\"@ROOT@\"")
                                                  << changeable;
    // An empty ExecStart= clears the earlier commands in systemd. Reading has to go on after it,
    // or the program that really runs would be missed.
    QTest::newRow("the user's program after a reset") << QByteArray("ExecStart=\nExecStart=\"@USER@\"") << changeable;
    // Here and in the rows below, finding the program would take systemd's own values, search path
    // or parsing rules, so the registration refuses instead of guessing.
    QTest::newRow("a specifier") << QByteArray("ExecStart=%h/QuorvelHelper") << unclear;
    QTest::newRow("a variable") << QByteArray("ExecStart=$PROGRAM") << unclear;
    QTest::newRow("a name systemd searches for") << QByteArray("ExecStart=QuorvelHelper") << unclear;
    QTest::newRow("an escape of systemd's own") << QByteArray("ExecStart=\"@ROOT@\\x41\"") << unclear;
    QTest::newRow("continued on the next line") << QByteArray("ExecStart=\"@ROOT@\" \\\n  --client x") << unclear;
}

// Builds programs, links and folders with real owners, writes a unit that names them and tries to
// register it. Owners other than root can be set by root alone, hence the skip for other users.
void TestPrivileged::unitProgramsRootRuns()
{
    QFETCH(QByteArray, exec);
    QFETCH(QString, refusal);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/Einheit mit Blanks-XXXXXX"));
    QVERIFY(dir.isValid());
    // A temporary folder that others can change would make each program below it changeable too,
    // and the rows that expect acceptance would fail.
    if (RootTrust::changeableByOthers(dir.path()) || ::geteuid() != 0)
        QSKIP("needs root and a temporary folder that root alone can change");
    // Blanks, a percent and a dollar: what systemd writes doubled.
    const QString rootProgram = dir.filePath(QStringLiteral("Hilfe 100% $A"));
    const QString userProgram = dir.filePath(QStringLiteral("eigen 50%"));
    for (const QString &p : {rootProgram, userProgram}) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("#!/bin/sh\n") > 0);
        QVERIFY(::chmod(QFile::encodeName(p).constData(), 0755) == 0);
    }
    // Given to an id other than root's: its owner could rewrite the file, whatever its mode says
    // about group and others.
    QVERIFY(::chown(QFile::encodeName(userProgram).constData(), 65534, 65534) == 0);
    const QString rootLink = dir.filePath(QStringLiteral("Verweis"));
    // The target is relative and lies beside the link, so the link and its program are in the same
    // folder of root's.
    QVERIFY(QFile::link(QStringLiteral("Hilfe 100% $A"), rootLink));
    const QString usersFolder = dir.filePath(QStringLiteral("des Benutzers"));
    QVERIFY(QDir().mkdir(usersFolder) && ::chown(QFile::encodeName(usersFolder).constData(), 65534, 65534) == 0);
    const QString userLink = usersFolder + QStringLiteral("/Verweis");
    // The target is root's program, but the link lies in a folder of another user, who could
    // replace the link itself.
    QVERIFY(QFile::link(rootProgram, userLink));
    const QString open = dir.filePath(QStringLiteral("offen"));
    // The sticky bit keeps users from removing each other's files but still lets them add new
    // ones, so a missing program could be put there by someone else.
    QVERIFY(QDir().mkdir(open) && ::chmod(QFile::encodeName(open).constData(), 01777) == 0);
    // systemd reads %% and $$ as the plain signs, so Hilfe 100% $A is written as Hilfe 100%% $$A.
    // Registration has to undo this before it looks at the file.
    auto word = [](QString path) { return path.replace(QLatin1Char('%'), QLatin1String("%%")).replace(QLatin1Char('$'), QLatin1String("$$")); };
    exec.replace("@ROOT@", word(rootProgram).toUtf8()).replace("@OPEN@", open.toUtf8());
    // The names chosen for the links hold neither a percent nor a dollar sign, so they go in
    // without doubling.
    exec.replace("@ROOTLINK@", rootLink.toUtf8()).replace("@USERLINK@", userLink.toUtf8());
    exec.replace("@USER@", word(userProgram).toUtf8());
    const QString unit = dir.filePath(QStringLiteral("com.pelkam.Quorvel.Helper.service"));
    {
        QFile f(unit);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The comment line names a program in a way that would be refused, so rows expecting
        // acceptance also show that comments are skipped.
        f.write("[Service]\n# ExecStart=QuorvelHelper\n" + exec + "\n");
    }
    const QString systemctl = QStringLiteral("/usr/bin/systemctl");
    m_tree->fakeTool(systemctl);
    SystemdServiceRegistration reg(QStringList{unit}, QStringLiteral("com.pelkam.Quorvel.Helper.service"));
    const std::optional<QString> why = reg.registerService();
    // refusal() must give the same answer by itself as the registration that was just tried.
    QCOMPARE(reg.refusal(), why);
    if (refusal.isEmpty()) {
        QVERIFY2(!why, qPrintable(why.value_or(QString())));
        QCOMPARE(m_tree->calls(systemctl), (QList<QStringList>{{QStringLiteral("link"), unit}}));
        return;
    }
    QVERIFY2(why && why->contains(refusal), qPrintable(why.value_or(QString())));
    // Where the unit names the user's program directly, the message has to show its real name,
    // with the doubled percent sign undone.
    if (exec.contains(userProgram.toUtf8().replace("%", "%%")))
        QVERIFY2(why->contains(userProgram), qPrintable(*why));
    QCOMPARE(m_tree->calls(systemctl), QList<QStringList>());
}

// Two units are asked about at once and the printed lines are matched by position. For "linked"
// followed by "enabled" the service is linked and the socket enabled; the socket decides about
// approval.
void TestPrivileged::socketActivatedStatus_data()
{
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<ServiceRegistration::Status>("expected");
    using S = ServiceRegistration::Status;
    // Lines in the order asked: the service, then the socket that starts it.
    QTest::newRow("both linked") << QByteArray("linked\nlinked\n") << S::requiresApproval;
    // Approved: the socket is enabled, the service itself stays linked.
    QTest::newRow("socket enabled") << QByteArray("linked\nenabled\n") << S::enabled;
    QTest::newRow("installed service, socket enabled") << QByteArray("indirect\nenabled\n") << S::enabled;
    QTest::newRow("socket masked") << QByteArray("linked\nmasked\n") << S::requiresApproval;
    // One line for two units means that one of them is unknown, so the pair does not count as
    // registered.
    QTest::newRow("socket unknown") << QByteArray("linked\n") << S::notRegistered;
    QTest::newRow("nothing known") << QByteArray() << S::notRegistered;
}

void TestPrivileged::socketActivatedStatus()
{
    QFETCH(QByteArray, out);
    QFETCH(ServiceRegistration::Status, expected);
    const QString systemctl = QStringLiteral("/usr/bin/systemctl");
    // The exit code is 1 in each row, even where the result is enabled, so the status has to come
    // from the lines alone.
    m_tree->fakeTool(systemctl, out, 1);
    // The list gives the units that belong together, and the last argument names the one whose
    // state stands for the approval.
    SystemdServiceRegistration reg(QStringList{QStringLiteral("/b/x.service"), QStringLiteral("/b/x.socket")},
                                   QStringLiteral("x.socket"));
    QCOMPARE(reg.status(), expected);
    QCOMPARE(m_tree->calls(systemctl),
             (QList<QStringList>{{QStringLiteral("is-enabled"), QStringLiteral("x.service"), QStringLiteral("x.socket")}}));
}

// With no registration in the environment the app makes its own from the bundle. The calls of the
// fake systemctl then show that service and socket are handled in one command each time, so they
// cannot end up in different states.
void TestPrivileged::helperUnitsAreRegisteredTogether()
{
    // The app's own registration: both unit files of the bundle, approval by
    // the socket.
    Privileged::Environment env = Privileged::environment();
    env.registration.reset();
    Privileged::setEnvironment(env);
    const QString systemctl = QStringLiteral("/usr/bin/systemctl");
    m_tree->fakeTool(systemctl, "linked\nenabled\n");

    QCOMPARE(Privileged::helperStatus(), HelperStatus::enabled);
    QCOMPARE(Privileged::registerHelper(), std::nullopt);
    QFuture<std::optional<QString>> f = Privileged::unregisterHelper();
    f.waitForFinished();
    QCOMPARE(f.result(), std::nullopt);

    const QString service = QStringLiteral("com.pelkam.Quorvel.Helper.service");
    const QString socket = QStringLiteral("com.pelkam.Quorvel.Helper.socket");
    const QString units = m_bundle + QStringLiteral("/Contents/Library/LaunchDaemons/");
    // Asking and disabling use unit names, linking uses file paths, and the service comes before
    // the socket in each call.
    QCOMPARE(m_tree->calls(systemctl),
             (QList<QStringList>{{QStringLiteral("is-enabled"), service, socket},
                                 {QStringLiteral("link"), units + service, units + socket},
                                 {QStringLiteral("disable"), service, socket}}));
}

// On a root of its own (the demo, a test) the registration is the record
// under that root: no service manager of the machine is asked or changed.
// The machine stands here as a second tree with a recording systemctl where
// the desktop's tools are looked up, as in the app on the demo.
void TestPrivileged::ownRootRegistersInItsRecord()
{
    MacTree machine(QStringLiteral("root"));
    // This systemctl would report an enabled helper. If the machine's tools were asked, the first
    // status below could not be notRegistered.
    for (const char *tool : {"/usr/bin/systemctl", "/bin/systemctl"})
        machine.fakeTool(QLatin1String(tool), "enabled\nenabled\n");
    ToolTable::setDesktopRoot(machine.root());
    Privileged::Environment env = Privileged::environment();
    env.registration.reset();
    Privileged::setEnvironment(env);
    const QString record = m_tree->path(QStringLiteral("/private/var/db/ServiceManagement/com.pelkam.Quorvel.Helper"));
    // A missing record reads as (none), which keeps it apart from one that exists and is empty.
    auto recordText = [&record] {
        QFile f(record);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };

    QCOMPARE(Privileged::helperStatus(), HelperStatus::notRegistered);
    // "Einmal freigeben" registers in the record and, the root being its
    // own, gives the administrator's approval there too: one answer, and
    // the user is told that it worked.
    QCOMPARE(Privileged::approvalStep(), QStringLiteral("echo enabled > '") + record + QLatin1Char('\''));
    QList<QStringList> told;
    env = Privileged::environment();
    env.failureNotice = [&told](const QString &message, const QString &information) { told << QStringList{message, information}; };
    Privileged::setEnvironment(env);
    Defaults::shared().remove(QStringLiteral("helperPromptDismissed"));
    bool done = false;
    // The callback comes after registering and approving are finished, which may be later than
    // this call returns, so the case waits for it.
    Privileged::answerOffer(OfferAnswer::allow, [&done] { done = true; });
    QTRY_VERIFY(done);
    QCOMPARE(recordText(), QByteArray("enabled\n"));
    QCOMPARE(Privileged::helperStatus(), HelperStatus::enabled);
    QCOMPARE(Defaults::shared().value(QStringLiteral("helperPromptDismissed")), QVariant(true));
    QCOMPARE(told, (QList<QStringList>{{QStringLiteral("Hilfsdienst freigegeben"),
                                        QStringLiteral("Ab jetzt erledigt der Hilfsdienst von Quorvel die Schritte mit "
                                                       "Administratorrechten ohne Passwort-Abfrage.")}}));
    // A second registration keeps the approval.
    QCOMPARE(Privileged::registerHelper(), std::nullopt);
    QCOMPARE(Privileged::helperStatus(), HelperStatus::enabled);
    QFuture<std::optional<QString>> off = Privileged::unregisterHelper();
    off.waitForFinished();
    QCOMPARE(off.result(), std::nullopt);
    QVERIFY(!QFileInfo::exists(record));
    QCOMPARE(Privileged::helperStatus(), HelperStatus::notRegistered);
    // Over registering, approving and unregistering, neither of the machine's two systemctl paths
    // may have been called.
    for (const char *tool : {"/usr/bin/systemctl", "/bin/systemctl"})
        QCOMPARE(machine.calls(QLatin1String(tool)), QList<QStringList>());

    // A service manager of the root's own is the one asked.
    const QString own = m_tree->fakeTool(QStringLiteral("/usr/bin/systemctl"), "linked\nlinked\n");
    // The record is gone by now, so the status can only come from the systemctl just added to the
    // tree, whose lines say linked for both units.
    QCOMPARE(Privileged::helperStatus(), HelperStatus::requiresApproval);
    QCOMPARE(m_tree->calls(QStringLiteral("/usr/bin/systemctl")).size(), 1);
    QVERIFY(machine.calls(QStringLiteral("/usr/bin/systemctl")).isEmpty());
    Q_UNUSED(own);
}

// "Einmal freigeben" that registers nothing is no answer: nothing is
// stored, the user is told why in German, and the offer comes again.
void TestPrivileged::offerStaysWhenRegistrationFails_data()
{
    // The second column is the status left behind after the attempt. Without an error text that
    // status becomes the reason, as in the row that ends with notRegistered.
    QTest::addColumn<QString>("error");
    QTest::addColumn<ServiceRegistration::Status>("after");
    QTest::addColumn<QString>("reason");
    using S = ServiceRegistration::Status;
    QTest::newRow("refused") << QStringLiteral("Access denied") << S::notRegistered << QStringLiteral("Access denied");
    QTest::newRow("no error, still not registered") << QString() << S::notRegistered
                                                   << QStringLiteral("Status: notRegistered");
    QTest::newRow("no service manager") << QStringLiteral("systemctl wurde nicht gefunden.") << S::unavailable
                                        << QStringLiteral("systemctl wurde nicht gefunden.");
}

// A failed approval must not cost the user the current step: it still runs through the prompt,
// while the notice about the failure arrives on its own.
void TestPrivileged::offerStaysWhenRegistrationFails()
{
    QFETCH(QString, error);
    QFETCH(ServiceRegistration::Status, after);
    QFETCH(QString, reason);
    Defaults &defaults = Defaults::shared();
    const QString key = QStringLiteral("helperPromptDismissed");
    defaults.remove(key);
    m_registration->current = ServiceRegistration::Status::notRegistered;
    m_registration->afterRegister = after;
    if (!error.isEmpty())
        m_registration->registerError = error;
    QList<QStringList> told;
    Privileged::Environment env = Privileged::environment();
    env.failureNotice = [&told](const QString &message, const QString &information) { told << QStringList{message, information}; };
    Privileged::setEnvironment(env);

    m_offerAnswer = OfferAnswer::allow;
    Privileged::perform(threeOps(), false, {});
    QCOMPARE(m_offers, 1);
    // The notice follows from work on another thread, so the case waits for it before reading the
    // counters.
    QTRY_COMPARE(told.size(), 1);
    QCOMPARE(m_registration->registers, 1);
    QVERIFY(!defaults.value(key).toBool());
    const QString text = QStringLiteral("Der Hilfsdienst ließ sich nicht anmelden – macOS meldet: ") + reason
        + QStringLiteral(". Quorvel fragt weiterhin nach dem Passwort.");
    QCOMPARE(told, (QList<QStringList>{{QStringLiteral("Freigabe fehlgeschlagen"), text}}));
    QCOMPARE(m_promptCalls.size(), 1); // the step itself still ran with the password

    // Asked again before the next prompt.
    m_registration->current = ServiceRegistration::Status::notRegistered;
    Defaults::shared().remove(QStringLiteral("helperPromptDismissed"));
    m_offerAnswer = OfferAnswer::later;
    Privileged::perform(threeOps(), false, {});
    QCOMPARE(m_offers, 2);
    // Answering later registers nothing, so no second notice may come up beside the second offer.
    QCOMPARE(told.size(), 1);
}

} // namespace

// QCoreApplication is enough here: its event loop delivers the queued offers and notices, and no
// window is opened. The moc output is needed below because the test class is declared in a source
// file.
QTEST_GUILESS_MAIN(TestPrivileged)
#include "tst_privileged.moc"
