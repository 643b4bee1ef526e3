#pragma once

// What a window shows as text, and whether an English window still speaks
// German: its drawn texts, tooltips and accessible names, read off the item
// tree screenful by screenful; the words a translation speaks once names,
// numbers, sizes, paths and keys are taken out.
#include "Tooltip.h"
#include "ui-kit/KitTestSupport.h"
#include "ui-kit/LayoutChecks.h"

#include <QAccessible>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStringList>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <utility>

namespace ScreenTexts {

// Words that English spells as German does, shown alone or in a text that
// is the same in both languages; the longest first.
inline const QStringList kSameInBoth = [] {
    QStringList words {QStringLiteral("Updates"), QStringLiteral("Dashboard"), QStringLiteral("Quorvel"),
        QStringLiteral("Mavrix"), QStringLiteral("Mav"), QStringLiteral("rix"), QStringLiteral("App Store"),
        QStringLiteral("Sparkle"), QStringLiteral("Setapp"), QStringLiteral("Microsoft"), QStringLiteral("Google"),
        QStringLiteral("Homebrew"), QStringLiteral("Browser"), QStringLiteral("Ports"), QStringLiteral("Safari"),
        QStringLiteral("Chrome"), QStringLiteral("Firefox"), QStringLiteral("Arc"), QStringLiteral("Xcode"),
        QStringLiteral("Spotlight"), QStringLiteral("Time Machine"), QStringLiteral("Finder"), QStringLiteral("macOS"),
        QStringLiteral("Mac"), QStringLiteral("Pelkam"), QStringLiteral("DNS"), QStringLiteral("Deutsch"),
        QStringLiteral("English"), QStringLiteral("Cookies"), QStringLiteral("Caches"), QStringLiteral("Cache"),
        QStringLiteral("Start"), QStringLiteral("Design"), QStringLiteral("Mail"), QStringLiteral("Version"),
        QStringLiteral("Build"), QStringLiteral("Creative Cloud"), QStringLiteral("Toolbox"),
        QStringLiteral("Squirrel"), QStringLiteral("Electron"), QStringLiteral("npm"), QStringLiteral("Yarn"),
        QStringLiteral("Gradle"), QStringLiteral("Cargo"), QStringLiteral("Bun"), QStringLiteral("Maven"),
        QStringLiteral("CocoaPods"), QStringLiteral("iPhone"), QStringLiteral("iPad"), QStringLiteral("iPod"),
        QStringLiteral("DMG"), QStringLiteral("PKG"), QStringLiteral("Launch Services"), QStringLiteral("Quick Look"),
        QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("TB"), QStringLiteral("OK"),
        QStringLiteral("Ollama"), QStringLiteral("LM Studio"), QStringLiteral("Hugging Face"), QStringLiteral("Claude"),
        QStringLiteral("Cursor"), QStringLiteral("Edge"), QStringLiteral("Brave"), QStringLiteral("Opera"),
        QStringLiteral("Vivaldi"), QStringLiteral("App"), QStringLiteral("Apps"), QStringLiteral("Name"),
        QStringLiteral("Status"), QStringLiteral("Sandbox"), QStringLiteral("Python"), QStringLiteral("pip"),
        QStringLiteral("Harbor"), QStringLiteral("Visual Studio Code"), QStringLiteral("Windsurf"),
        QStringLiteral("Zed"), QStringLiteral("iOS"), QStringLiteral("iPadOS"), QStringLiteral("Simulator"),
        QStringLiteral("Rust")};
    std::sort(words.begin(), words.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return words;
}();

// German in a text once names are out: umlauts, ß or a German word (German
// quotes count in the whole text).
inline const QRegularExpression kGermanLetters(QStringLiteral("[äöüÄÖÜß]"));
inline const QRegularExpression kGermanWords(QStringLiteral(
    "\\b(der|die|das|den|dem|des|und|oder|nicht|ist|sind|wird|werden|wurde|mit|für|von|vom|zum|zur|auf|aus|bei|"
    "noch|kein|keine|ein|eine|einen|im|ins|sich|alle|Alle|jetzt|Jetzt|bitte|Bitte|öffnen|zeigen|prüfen|löschen|"
    "Ordner|Datei|Dateien|Fehler|Abbrechen|Einstellungen|Papierkorb|Sicherung|Neustart|Aktuell|Erledigt|"
    "Überspringen|verfügbar|Vorherige|Seite|Std|Min|Byte|Sept|gerade|eben|unbekannt|Wie)\\b"));

// Where a name stands: a fixture name that is also one of the app's German
// texts ("Unbekannt", "Aktuell") is a name only in these items, a text
// everywhere else.
inline const QStringList kNamePlaces {QStringLiteral("rowName"), QStringLiteral("appName"), QStringLiteral("appRow"),
    QStringLiteral("availableRow"), QStringLiteral("compactRow"), QStringLiteral("appList"),
    // A row's buttons name its app for assistive technology ("Show Again – Rechner").
    QStringLiteral("firstSlot"), QStringLiteral("secondSlot"), QStringLiteral("mainSlot"), QStringLiteral("middleSlot"),
    QStringLiteral("trailingSlot"), QStringLiteral("trashSlot"), QStringLiteral("restoreSlot"), QStringLiteral("openAppSlot")};

// Shown texts, each with the name of the nearest named item it lies in.
using Shown = QSet<std::pair<QString, QString>>;

// A text as the user reads it: markup only where the item renders it.
inline QString plain(QString text, bool rich)
{
    if (rich) {
        static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
        text.remove(tags);
        text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    }
    return text.trimmed();
}

inline void add(Shown &into, const QString &text, const QString &where, bool rich = false)
{
    const QString t = plain(text, rich);
    if (!t.isEmpty())
        into.insert({t, where});
}

// Whether a text item renders its text as markup (Text.RichText,
// Text.StyledText, or Text.AutoText on what looks like markup).
inline bool rendersMarkup(const QQuickItem *item, const QString &text)
{
    const QVariant format = item->property("textFormat");
    if (!format.isValid())
        return false;
    switch (format.toInt()) {
    case 1: // RichText
    case 4: return true; // StyledText
    case 2: return Qt::mightBeRichText(text); // AutoText
    default: return false;
    }
}

// The texts of everything drawn at or below `root`, scrolled away or not.
inline void walk(QQuickItem *root, Shown &into, QString where = {})
{
    if (!LayoutChecks::isShown(root))
        return;
    if (!root->objectName().isEmpty())
        where = root->objectName();
    const bool sized = root->width() > 0 && root->height() > 0;
    if (sized
        && (root->inherits("QQuickText") || root->inherits("QQuickTextEdit") || root->inherits("QQuickTextInput")
            || LayoutChecks::paintsText(root)))
    {
        const QString text = root->property("text").toString();
        add(into, text, where, rendersMarkup(root, text));
    }
    if (sized) {
        const QVariant placeholder = root->property("placeholderText");
        if (placeholder.isValid())
            add(into, placeholder.toString(), where);
        for (TooltipAttached *tip : root->findChildren<TooltipAttached *>(Qt::FindDirectChildrenOnly))
            add(into, tip->text(), where);
        if (QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(root)) {
            add(into, spoken->text(QAccessible::Name), where);
            add(into, spoken->text(QAccessible::Description), where);
        }
    }
    for (QQuickItem *child : root->childItems())
        walk(child, into, where);
}

// The window's items and what lies over them (dialogs, menus).
inline Shown textsOf(QQuickWindow *window)
{
    Shown out;
    QQuickItem *top = window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
    walk(top, out);
    return out;
}

// The largest shown flickable of the window: the page that scrolls.
inline QQuickItem *pageScroller(QQuickWindow *window)
{
    QQuickItem *best = nullptr;
    std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
        if (!LayoutChecks::isShown(item))
            return;
        if (item->inherits("QQuickFlickable") && item->property("contentHeight").toReal() > item->height() + 1
            && (!best || item->width() * item->height() > best->width() * best->height()))
            best = item;
        for (QQuickItem *child : item->childItems())
            look(child);
    };
    look(window->contentItem());
    return best;
}

// No loader of the window still loading: what the screen makes later is there.
inline bool loaded(QQuickWindow *window)
{
    std::function<bool(QQuickItem *)> done = [&](QQuickItem *item) {
        if (item->inherits("QQuickLoader") && item->property("status").toInt() == 2)
            return false;
        for (QQuickItem *child : item->childItems())
            if (!done(child))
                return false;
        return true;
    };
    return done(window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem());
}

inline bool drawn(QQuickWindow *window)
{
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    return swapped.wait(60000);
}

// The window from the top of its page to its end, a screenful at a time:
// `atEach` sees every position (a list makes only the rows in view), and a
// picture of each is left in the render folder as <pictures>-<n>.png.
inline void scrollThrough(QQuickWindow *window, const QString &pictures, const std::function<void()> &atEach)
{
    const QDir render(KitTestSupport::renderDir());
    QQuickItem *scroller = pageScroller(window);
    const qreal end = scroller ? scroller->property("contentHeight").toReal() - scroller->height() : 0;
    int n = 0;
    for (qreal y = 0;; y += scroller->height() * 0.9) {
        if (scroller) {
            scroller->setProperty("contentY", std::min(y, end));
            (void)drawn(window);
        }
        atEach();
        window->grabWindow().save(render.filePath(QStringLiteral("%1-%2.png").arg(pictures).arg(++n)));
        if (!scroller || y >= end || n >= 40)
            break;
    }
    if (scroller) {
        scroller->setProperty("contentY", 0);
        (void)drawn(window);
    }
}

// Every `name` in `text` that stands as a word of its own ("log" of a
// file, not in "logins") becomes a blank.
inline void replaceWhole(QString &text, const QString &name)
{
    for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
        const qsizetype end = at + name.size();
        if ((at > 0 && text.at(at - 1).isLetterOrNumber()) || (end < text.size() && text.at(end).isLetterOrNumber()))
            continue;
        text.replace(at, name.size(), QStringLiteral(" "));
    }
}

// `text` without the names, the words that stay, numbers, sizes, versions,
// paths, addresses, keys and punctuation: the words a translation speaks.
inline QString words(QString text, const QStringList &names)
{
    // Names and words that stay, the longest first: "Adobe Creative Cloud
    // Cleaner Tool" goes whole before "Creative Cloud" would split it.
    struct Same
    {
        QString text;
        QRegularExpression word;
    };
    static const QList<Same> same = [] {
        QList<Same> out;
        // A whole word, not part of an address ("pelkam" in "pelkam.de").
        for (const QString &w : kSameInBoth)
            out << Same {w,
                QRegularExpression(QStringLiteral("(?<![\\w@.])%1(?![\\w@]|\\.\\w)").arg(QRegularExpression::escape(w)),
                    QRegularExpression::CaseInsensitiveOption)};
        return out;
    }();
    auto withoutNames = [&] {
        qsizetype s = 0;
        for (const QString &name : names) {
            for (; s < same.size() && same[s].text.size() > name.size(); ++s)
                text.replace(same[s].word, QStringLiteral(" "));
            if (name.size() >= 3)
                replaceWhole(text, name);
        }
        for (; s < same.size(); ++s)
            text.replace(same[s].word, QStringLiteral(" "));
    };
    // A path runs to the next separator, blanks and all; a placeholder in
    // it ("<Profil>") is a word.
    static const QRegularExpression noise(
        QStringLiteral("((?<![\\w.])(~/|/)[^·()\\n,;“”„<>]*|\\S*@\\S*|\\S*\\d\\S*|\\S*\\.\\w\\S*|[⌘⌥⇧⌃]\\S*|"
                       "\\b(Ctrl|Strg|Alt|Shift|Umschalt)\\+\\S*)"));
    withoutNames();
    text.replace(noise, QStringLiteral(" "));
    withoutNames();
    static const QRegularExpression punctuation(QStringLiteral("[\\p{P}\\p{S}\\p{Co}\\s]+"));
    text.replace(punctuation, QStringLiteral(" "));
    return text.trimmed();
}

// The fixture's names: those to strip from any text, and those that are
// also German texts of the app.
struct Names
{
    QStringList plain; // the longest first
    QStringList likeTexts;
};

// The English texts of one screen that are German, each with the reason.
inline QStringList germanIn(const Shown &english, const QSet<QString> &german, const Names &names)
{
    QStringList withLikeTexts = names.plain + names.likeTexts;
    std::sort(withLikeTexts.begin(), withLikeTexts.end(),
        [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QStringList out;
    for (const auto &[text, where] : english) {
        const bool namePlace = kNamePlaces.contains(where);
        const QString spoken = words(text, namePlace ? withLikeTexts : names.plain);
        if (spoken.isEmpty() && !text.contains(u'„'))
            continue;
        const QString shown = QStringLiteral("\"%1\" (%2)").arg(text, where);
        if (text.contains(u'„'))
            out << QStringLiteral("German quotes: ") + shown;
        else if (german.contains(text))
            out << QStringLiteral("as in German: ") + shown;
        else if (spoken.contains(kGermanLetters))
            out << QStringLiteral("German letters: ") + shown;
        else if (const auto m = kGermanWords.match(spoken); m.hasMatch())
            out << QStringLiteral("German word \"%1\": ").arg(m.captured(0)) + shown;
    }
    out.sort();
    out.removeDuplicates();
    return out;
}

} // namespace ScreenTexts
