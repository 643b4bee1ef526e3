/*
 * Runs the project clean-up as one coroutine that suspends while the folder chooser, the scan, the
 * question and each removal are under way. The process is held during the choice, then a DevRun
 * opens the card with a scan step and a delete step. Nothing is removed before the user confirms.
 * Afterwards the freed bytes are booked and the card gets a summary, with refused folders counted
 * as failures.
 */
#include "DeveloperActions.h"

#include "DevProjects.h"
#include "SavingsCenter.h"
#include "SuccessGlow.h"
#include "SystemStatusLink.h"
#include "WaitingWork.h"

#include <QFileInfo>

using Kind = DevProcess::Kind;
using S = DevProcess::StepState;
using Outcome = DevProcess::Outcome;
using Answer = DevProcess::Answer;

// The project clean-up: choose a folder, find what its tools generate, ask
// once, delete those folders for good one by one.

namespace {

const QString kSymbol = QStringLiteral("shippingbox.and.arrow.backward");
constexpr int kListed = 8;

} // namespace

QFuture<void> DeveloperActions::cleanProject() { return projectRun().future; }

Async::Task<> DeveloperActions::projectRun()
{
    DevRun p(process());
    // Held while the chooser is open: a run started meanwhile would take the
    // card this one is about to use.
    if (!m_env.chooser || !process().hold())
        co_return;
    auto choosing = DevProjects::choose(*m_env.chooser);
    const DevProjects::Choice choice = co_await Async::on(this, choosing);
    // begin refuses a held process, so the hold has to go first. No co_await lies between this and
    // the begin calls below.
    process().release();
    // An error while choosing gets a short run of its own with a single step, so the user sees the
    // reason on the card. A choice without a folder, below, ends without showing a card.
    if (choice.fehler) {
        if (!p.begin(Kind::project, kSymbol, tr("Projekt aufräumen"), {tr("Projekt wählen")}))
            co_return;
        p.mark(0, S::skipped);
        p.finish(Outcome::failed, *choice.fehler);
        co_return;
    }
    if (!choice.url)
        co_return;
    const QString root = *choice.url;
    const QString name = QFileInfo(root).fileName();
    const QStringList steps{tr("Scannen"), tr("Löschen")};
    if (!p.begin(Kind::project, kSymbol, name, steps))
        co_return;
    p.mark(0, S::running);
    p.note(tr("Sucht erzeugte Ordner in „%1“ …").arg(shown(name)));
    auto scanning = WaitingWork::run(DevProjects::scan, root);
    const QList<DevProjects::Fund> found = co_await Async::on(this, scanning);
    qint64 total = 0;
    for (const DevProjects::Fund &f : found)
        total += f.bytes;
    scanned(p, found.isEmpty() ? tr("nichts") : GlowMath::byteText(total));
    if (found.isEmpty()) {
        p.mark(1, S::nothing, tr("nichts"));
        p.finish(Outcome::nothing, tr("In diesem Projekt liegt nichts Erzeugtes, das sich entfernen ließe."));
        co_return;
    }
    // Remembered as soon as the scan finds something, so the project stays remembered even if the
    // user cancels afterwards.
    DevProjects::remember(root);
    const int count = int(found.size());
    // This return comes before the question and the removals, so neither happens.
    if (stopptBeiTrockenlauf(p, tr("%1 in %2 Ordnern").arg(GlowMath::byteText(total)).arg(count), 1))
        co_return;

    QStringList lines;
    for (const DevProjects::Fund &f : found.mid(0, kListed))
        lines << QStringLiteral("• %1 – %2 (%3)").arg(shown(f.shortened(root)), GlowMath::byteText(f.bytes), f.kind);
    QString question = tr("%1 in %2 erzeugten Ordnern werden endgültig gelöscht. Dein Quelltext bleibt – jeder dieser "
                          "Ordner lässt sich mit einem Befehl neu erzeugen:")
                           .arg(GlowMath::byteText(total))
                           .arg(count)
        + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
    // The amounts above cover all folders while only the first eight are listed: 11 finds end with
    // "… und 3 weitere".
    if (count > kListed)
        question += tr("\n… und %1 weitere").arg(count - kListed);
    auto asking = p.ask(question, tr("Löschen"));
    const Answer answer = co_await Async::on(this, asking);
    // A time-out, a cancel and a card closed in the meantime all arrive as cancel, so only an
    // explicit confirm gets past this point.
    if (answer != Answer::confirm) {
        finishRest(p, 1, S::skipped, QString(), Outcome::cancelled, tr("Abgebrochen – es wurde nichts gelöscht."));
        co_return;
    }
    p.setPhase(DevProcess::Phase::working);
    p.mark(1, S::running);
    qint64 freed = 0;
    int failed = 0;
    QStringList kept; // why a folder stays for a volume mounted inside it
    // Goes on if the card is closed: the run's progress is dropped from then on, but the remaining
    // folders are still removed and booked.
    for (int i = 0; i < count; ++i) {
        // A copy, which the work below captures together with root by value, so it does not reach
        // into this coroutine's variables.
        const DevProjects::Fund fund = found.at(i);
        // The bar shows folders completed, the text the one in hand: the third of four gives 0.5
        // and "3 von 4".
        p.setFraction(double(i) / count);
        p.mark(1, S::running, tr("%1 von %2").arg(i + 1).arg(count));
        // Judged again on the tree as it is now, then removed without
        // following links; sizes stay those of the scan.
        auto removing = WaitingWork::run([fund, root] {
            bool forVolume = false;
            std::optional<QString> refusal = DevProjects::remove(fund, root, &forVolume);
            return std::make_pair(refusal, forVolume);
        });
        const auto [refusal, forVolume] = co_await Async::on(this, removing);
        // A refusal means the folder was not removed. Only the reasons about a mounted volume are
        // repeated in the summary; others are just counted.
        if (refusal && forVolume)
            kept << *refusal;
        if (refusal)
            ++failed;
        else
            freed += fund.bytes;
    }
    // One refusal is enough to mark the step skipped and the run failed, even if the rest went. Of
    // five folders with one refused, the summary reports four removed, and the bytes of those four
    // are booked.
    p.mark(1, failed > 0 ? S::skipped : S::done, GlowMath::byteText(freed));
    m_env.savings().recordCleanup(freed, {});
    SystemStatusLink::changed(SystemStatusLink::Change::disk);
    QString summary = tr("%1 frei · %2 Ordner entfernt.").arg(GlowMath::byteText(freed)).arg(count - failed);
    if (failed > 0)
        summary += tr(" %1 ließen sich nicht entfernen.").arg(failed);
    for (const QString &reason : std::as_const(kept))
        summary += QLatin1Char(' ') + reason;
    p.finish(failed > 0 ? Outcome::failed : Outcome::ok, summary);
}
