/*
 * Translates the state of one DevProcess into the texts, symbol names and colour names that the
 * card draws. The getters compute from the process on each call, and its changed signal is passed
 * on as this model's own, so nothing is cached that could go stale. The keyboard choice is the one
 * piece of state kept here. Button presses go straight to the process, and the card follows when
 * that reports a change.
 */
#include "DevProcessCardModel.h"

#include "DisplayText.h"

#include <QMetaEnum>

namespace {

// Not owned. It is read when a model is constructed, so a later swap leaves existing models on the
// process they already hold.
DevProcess *cardProcessForNewModels = nullptr;

// Gives one step as the map the view reads. Finished steps with and without work share the accent
// colour and differ in the filled or outlined check mark; waiting steps are dimmed in both sign
// and title.
QVariantMap stepLook(const DevProcess::Step &step)
{
    using S = DevProcess::StepState;
    QString sign;
    QString colour;
    double opacity = 1.0;
    switch (step.state) {
    case S::waiting:
        sign = QStringLiteral("circle.dotted");
        colour = QStringLiteral("secondaryText");
        opacity = 0.7;
        break;
    case S::running:
        sign = QStringLiteral("spinner");
        colour = QStringLiteral("secondaryText");
        break;
    case S::done:
        sign = QStringLiteral("checkmark.circle.fill");
        colour = QStringLiteral("devAccent");
        break;
    case S::nothing:
        sign = QStringLiteral("checkmark.circle");
        colour = QStringLiteral("devAccent");
        break;
    case S::skipped:
        sign = QStringLiteral("minus.circle");
        colour = QStringLiteral("secondaryText");
        break;
    }
    // The state goes out under its enumerator name, so renaming a StepState value also changes the
    // string the view receives.
    return {{QStringLiteral("id"), step.id},
            {QStringLiteral("title"), DisplayText::oneLine(step.title)},
            {QStringLiteral("detail"), DisplayText::oneLine(step.detail)},
            {QStringLiteral("state"), QString::fromLatin1(QMetaEnum::fromType<S>().valueToKey(int(step.state)))},
            {QStringLiteral("sign"), sign},
            {QStringLiteral("signColour"), colour},
            {QStringLiteral("signOpacity"), opacity},
            {QStringLiteral("titleColour"),
             step.state == S::waiting ? QStringLiteral("secondaryText") : QStringLiteral("ink")}};
}

} // namespace

DevProcessCardModel::DevProcessCardModel(QObject *parent)
    : DevProcessCardModel(processForNewModels(), parent)
{
}

// Keeps a reference, so the process must outlive the model.
DevProcessCardModel::DevProcessCardModel(DevProcess &process, QObject *parent)
    : QObject(parent)
    , m_process(process)
{
    // One signal serves all the changing properties: any change in the process makes bound views
    // read them again.
    connect(&m_process, &DevProcess::changed, this, &DevProcessCardModel::changed);
}

void DevProcessCardModel::setProcessForNewModels(DevProcess *process) { cardProcessForNewModels = process; }

DevProcess &DevProcessCardModel::processForNewModels()
{
    return cardProcessForNewModels ? *cardProcessForNewModels : DevProcess::shared();
}

QString DevProcessCardModel::phaseName() const
{
    // The names come from the enumerators themselves; renaming a Phase value changes what QML
    // compares against.
    return QString::fromLatin1(QMetaEnum::fromType<Phase>().valueToKey(int(m_process.phase())));
}

QString DevProcessCardModel::title() const { return DisplayText::oneLine(m_process.title()); }

QString DevProcessCardModel::statusLine() const
{
    // The result row speaks for a finished run; a late status stays unsaid.
    if (m_process.phase() == Phase::finished)
        return {};
    // The process's own status wins; the fixed texts below fill in when it is empty, and idle has
    // none.
    if (!m_process.status().isEmpty())
        return DisplayText::oneLine(m_process.status());
    switch (m_process.phase()) {
    case Phase::working: return tr("wird ausgeführt …");
    case Phase::asking: return tr("wartet auf deine Entscheidung");
    case Phase::measuring: return tr("wird gemessen …");
    default: return {};
    }
}

// Idle, the card stands for nothing: no name (never a bare ": ").
QString DevProcessCardModel::accessibleName() const
{
    const QString status = statusLine();
    // With one part missing the other stands alone, and with both missing the name is empty. A
    // finished run is therefore named by its title, since statusLine() is empty then.
    if (title().isEmpty() || status.isEmpty())
        return title().isEmpty() ? status : title();
    return title() + QStringLiteral(": ") + status;
}

QString DevProcessCardModel::closeLabel() const { return tr("Vorgang schließen"); }

bool DevProcessCardModel::showsBar() const
{
    return m_process.phase() == Phase::measuring || m_process.phase() == Phase::working;
}

QVariantList DevProcessCardModel::steps() const
{
    QVariantList out;
    for (const DevProcess::Step &step : m_process.steps())
        out << stepLook(step);
    return out;
}

QString DevProcessCardModel::questionText() const
{
    // The question is optional, and without one the text is empty. The getters for the button
    // titles follow the same rule.
    const auto q = m_process.question();
    // The tool's own line breaks stay (the project tool lists its folders);
    // the names inside arrive escaped.
    return q ? DisplayText::multiLine(q->text) : QString();
}

QString DevProcessCardModel::confirmTitle() const
{
    const auto q = m_process.question();
    return q ? DisplayText::oneLine(q->confirm) : QString();
}

QString DevProcessCardModel::cancelTitle() const { return tr("Abbrechen"); }

bool DevProcessCardModel::hasAlternative() const
{
    const auto q = m_process.question();
    // Two things may be absent, the question and its alternative, so the first is tested before
    // the second is touched.
    return q && q->alternative.has_value();
}

QString DevProcessCardModel::alternativeTitle() const
{
    const auto q = m_process.question();
    return q && q->alternative ? DisplayText::oneLine(*q->alternative) : QString();
}

QString DevProcessCardModel::summary() const { return DisplayText::multiLine(m_process.summary()); }

QString DevProcessCardModel::resultSymbol() const
{
    using O = DevProcess::Outcome;
    const auto o = m_process.outcome();
    // Without an outcome the neutral circle stands in; the optional must not be dereferenced
    // before this test.
    if (!o)
        return QStringLiteral("circle");
    switch (*o) {
    case O::ok: return QStringLiteral("checkmark.circle.fill");
    case O::nothing: return QStringLiteral("checkmark.circle");
    case O::cancelled: return QStringLiteral("arrow.uturn.backward.circle");
    case O::failed: return QStringLiteral("exclamationmark.triangle");
    }
    return QStringLiteral("circle");
}

QString DevProcessCardModel::resultColour() const
{
    using O = DevProcess::Outcome;
    const auto o = m_process.outcome();
    // Comparing an empty optional with a value yields false, so no outcome falls through to the
    // secondary colour, as do nothing and cancelled.
    if (o == O::ok)
        return QStringLiteral("devAccent");
    if (o == O::failed)
        return QStringLiteral("danger");
    return QStringLiteral("secondaryText");
}

QString DevProcessCardModel::doneTitle() const { return tr("Fertig"); }

QString DevProcessCardModel::borderColour() const
{
    return showsQuestion() ? QStringLiteral("devAccent") : QStringLiteral("cardBorder");
}

void DevProcessCardModel::setKeyChoice(int choice)
{
    // Negative values fold into −1, so going from −1 to −5 emits nothing. There is no upper limit
    // here; markedButton() decides what a high value means.
    if (choice < 0)
        choice = -1;
    if (choice == m_keyChoice)
        return;
    m_keyChoice = choice;
    emit changed();
}

QString DevProcessCardModel::markedButton() const
{
    // The order of the tests matters. The finished phase comes before the question and ignores the
    // number, so a 1 that marked cancel during the question marks done once the run has finished.
    if (m_keyChoice < 0)
        return {};
    if (m_process.phase() == Phase::finished)
        return QStringLiteral("done");
    if (!showsQuestion())
        return {};
    switch (m_keyChoice) {
    case 0: return QStringLiteral("confirm");
    case 1: return QStringLiteral("cancel");
    // A 2 without an alternative marks nothing, as does 3 or more while a question shows.
    case 2: return hasAlternative() ? QStringLiteral("alternative") : QString();
    default: return {};
    }
}

void DevProcessCardModel::confirm() { m_process.answer(DevProcess::Answer::confirm); }
void DevProcessCardModel::chooseAlternative() { m_process.answer(DevProcess::Answer::alternative); }
void DevProcessCardModel::cancel() { m_process.answer(DevProcess::Answer::cancel); }
void DevProcessCardModel::close() { m_process.close(); }

#include "moc_DevProcessCardModel.cpp"
