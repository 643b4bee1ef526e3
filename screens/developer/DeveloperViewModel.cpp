/*
 * Supplies the developer page with its sections of tool rows and passes a click on a row to the
 * matching action. Row texts are built afresh on each read from the listeners and helpers the
 * actions hold, and sectionsChanged tells the view when to read them again. The process card gets
 * its own model on the same DevProcess, so the page and the card follow one run. Row ids tie the
 * two halves together: sections() hands them out and start() takes them back.
 */
#include "DeveloperViewModel.h"

#include "Defaults.h"
#include "DevPorts.h"
#include "DevProcess.h"
#include "DevProcessCardModel.h"
#include "DeveloperActions.h"
#include "DisplayText.h"
#include "Format.h"

namespace {

// Neither pointer is owned. Both are read when a model is made from QML, and null means the shared
// instance.
DeveloperActions *actionsForNewModels = nullptr;
DevProcess *devProcessForNewModels = nullptr;

// The id is what start() compares, so it stays untranslated while title, detail and button are
// display texts.
QVariantMap row(const QString &id, const QString &symbol, const QString &title, const QString &detail,
                const QString &button)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("symbol"), symbol},
            {QStringLiteral("title"), title},
            {QStringLiteral("detail"), detail},
            {QStringLiteral("button"), button}};
}

} // namespace

DeveloperViewModel::DeveloperViewModel(QObject *parent)
    : DeveloperViewModel(actionsForNewModels ? *actionsForNewModels : DeveloperActions::shared(),
                         devProcessForNewModels ? *devProcessForNewModels : DevProcess::shared(), parent)
{
}

// Holds references, so the actions and the process must outlive the model. The card is a child
// object and goes with it.
DeveloperViewModel::DeveloperViewModel(DeveloperActions &actions, DevProcess &process, QObject *parent)
    : QObject(parent)
    , m_actions(actions)
    , m_process(process)
    , m_card(new DevProcessCardModel(process, this))
{
    connect(&m_process, &DevProcess::changed, this, &DeveloperViewModel::processChanged);
    // Found listeners and helpers appear in the row details, so a change in either makes the
    // sections out of date.
    connect(&m_actions, &DeveloperActions::listenersChanged, this, &DeveloperViewModel::sectionsChanged);
    connect(&m_actions, &DeveloperActions::helpersChanged, this, &DeveloperViewModel::sectionsChanged);
    // The watched ports are named in the ports row while no listener is known. Passing this as
    // context drops the connection when the model is destroyed, which matters because the lambda
    // uses it.
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String("developerPorts"))
            emit sectionsChanged();
    });
}

// Affects models made afterwards; existing ones keep their references. Passing null for one of
// them restores the shared instance for that one alone.
void DeveloperViewModel::setToolsForNewModels(DeveloperActions *actions, DevProcess *process)
{
    actionsForNewModels = actions;
    devProcessForNewModels = process;
}

QString DeveloperViewModel::headerText() const { return tr("Werkzeuge für die Arbeit mit KI und Code."); }

bool DeveloperViewModel::cardShown() const { return m_process.phase() != DevProcess::Phase::idle; }

// A held process (the project tool waits for its folder) starts nothing
// either, so its buttons are off as well.
bool DeveloperViewModel::rowsEnabled() const { return m_process.isFree(); }

// Shows what was found, or else a question naming the watched ports. Two listeners read like "3000
// · node · 5173 · vite", with the same dot inside and between entries; with none, the ports are
// joined by commas as in "3000, 5173".
QString DeveloperViewModel::portsDetail() const
{
    const QString dot = QStringLiteral(" · ");
    if (!m_actions.listeners().isEmpty()) {
        QStringList entries;
        for (const DevPorts::Listener &l : m_actions.listeners())
            entries << QString::number(l.port) + dot + DisplayText::oneLine(l.command);
        return entries.join(dot);
    }
    QStringList ports;
    for (int port : DevPorts::watchedPorts())
        ports << QString::number(port);
    return tr("Wer hört auf %1? Beendet wird nur ein Programm, das dir selbst gehört.")
        .arg(ports.join(QStringLiteral(", ")));
}

QString DeveloperViewModel::helpersDetail() const
{
    const QString dot = QStringLiteral(" · ");
    if (!m_actions.helpers().isEmpty()) {
        QStringList entries;
        // Takes the first four helpers in the order given, or fewer if there are fewer. A fifth is
        // left out without a mark in the text.
        for (const DevProcesses::Helper &h : m_actions.helpers().mid(0, 4))
            entries << DisplayText::oneLine(h.name) + dot + Format::bytes(h.bytes);
        return entries.join(dot);
    }
    return tr("Node, Python, Sprachserver und Playwright ohne Fenster, die seit mehr als zehn Minuten laufen.");
}

// Returns three sections of three, two and two rows. An id added or renamed here needs the same
// change in start(), or its button does nothing.
QVariantList DeveloperViewModel::sections() const
{
    const QString scan = tr("Scannen");
    const QVariantList cleaning{
        row(QStringLiteral("freshStart"), QStringLiteral("sparkles"), tr("Frisch starten"),
            tr("Browser-Caches, Zwischenspeicher der KI-Werkzeuge und DNS-Cache in einem Zug – vor dem nächsten "
               "Testlauf."),
            scan),
        row(QStringLiteral("aiTools"), QStringLiteral("brain"), tr("KI-Werkzeuge"),
            tr("Zwischenspeicher von Claude Code, Claude, Cursor, Windsurf, Visual Studio Code und Zed. "
               "Einstellungen, Verläufe und Projekte bleiben."),
            scan),
        row(QStringLiteral("browser"), QStringLiteral("globe"), tr("Browser-Caches"),
            tr("Zwischenspeicher aller installierten Browser, je Profil. Anmeldungen, Cookies, Verlauf und "
               "Lesezeichen bleiben."),
            scan)};
    // These two rows have changing details; the other rows carry fixed texts.
    const QVariantList running{
        row(QStringLiteral("ports"), QStringLiteral("powerplug"), tr("Ports"), portsDetail(), scan),
        row(QStringLiteral("helpers"), QStringLiteral("wrench.and.screwdriver"), tr("Hängende Helfer"),
            helpersDetail(), scan)};
    const QVariantList big{
        row(QStringLiteral("project"), QStringLiteral("shippingbox.and.arrow.backward"), tr("Projekt aufräumen"),
            tr("Erzeugte Ordner eines Projekts: node_modules, target, dist, Pods, DerivedData. Der Quelltext "
               "bleibt – jeder Ordner lässt sich mit einem Befehl neu erzeugen."),
            tr("Projekt wählen …")),
        row(QStringLiteral("models"), QStringLiteral("shippingbox"), tr("Lokale Sprachmodelle"),
            tr("Ollama, LM Studio und Hugging Face. Entfernt wird in „Bereinigen“ – dort siehst du jedes Modell "
               "einzeln mit seiner Größe."),
            tr("In Bereinigen zeigen"))};
    // Wraps a title and its rows in the map shape that each section has.
    auto section = [](const QString &title, const QVariantList &rows) {
        return QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("rows"), rows}};
    };
    return {section(tr("Aufräumen"), cleaning), section(tr("Laufende Programme"), running),
            section(tr("Große Brocken"), big)};
}

// Matches the id exactly, including case, and silently ignores an unknown one. The parameter hides
// the row() helper inside this function.
void DeveloperViewModel::start(const QString &row)
{
    // The tools refuse a second run themselves; the buttons are off meanwhile anyway.
    if (row == QLatin1String("freshStart"))
        m_actions.freshStart();
    else if (row == QLatin1String("aiTools"))
        m_actions.cleanAITools();
    else if (row == QLatin1String("browser"))
        m_actions.cleanBrowserCaches();
    else if (row == QLatin1String("ports"))
        m_actions.handlePorts();
    else if (row == QLatin1String("helpers"))
        m_actions.handleHelpers();
    else if (row == QLatin1String("project"))
        m_actions.cleanProject();
    else if (row == QLatin1String("models"))
        m_actions.showModels();
}

#include "moc_DeveloperViewModel.cpp"
