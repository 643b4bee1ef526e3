#include "ScriptProgress.h"

namespace {

// "<tag> <rest>" → rest, or nullopt when the line does not carry the tag.
std::optional<QString> after(const QString &line, QLatin1StringView tag)
{
    if (line == tag)
        return QString();
    if (!line.startsWith(tag) || line.size() <= tag.size() || line.at(tag.size()) != QLatin1Char(' '))
        return std::nullopt;
    return line.mid(tag.size() + 1).trimmed();
}

// The leading step number of `rest` (1…count) and the text after it.
std::optional<std::pair<int, QString>> stepAndText(const QString &rest, int count)
{
    const qsizetype space = rest.indexOf(QLatin1Char(' '));
    bool ok = false;
    const int n = rest.left(space < 0 ? rest.size() : space).toInt(&ok);
    if (!ok || n < 1 || n > count)
        return std::nullopt;
    return std::make_pair(n, space < 0 ? QString() : rest.mid(space + 1).trimmed());
}

} // namespace

QString ScriptProgress::text(const char *de, const char *en) const
{
    return QString::fromUtf8(m_english ? en : de);
}

QString ScriptProgress::stepTitle(int step) const
{
    switch (step) {
    case 1: return text("Quorvel beenden", "Quit Quorvel");
    case 2: return text("Anmeldeobjekt entfernen", "Remove the login item");
    case 3: return text("Programm entfernen", "Remove the application");
    case 4: return text("Einstellungen und Caches entfernen", "Remove settings and caches");
    case 5: return text("Protokolle und Daten entfernen", "Remove logs and data");
    default: return {};
    }
}

QString ScriptProgress::statusLine(int step) const
{
    return QStringLiteral("%1/%2 %3").arg(step).arg(stepCount).arg(stepTitle(step));
}

QString ScriptProgress::take(const QString &raw)
{
    const QString line = raw.trimmed();
    if (const auto rest = after(line, QLatin1StringView("@@SCHRITT"))) {
        const auto parsed = stepAndText(*rest, stepCount);
        if (!parsed || parsed->first == m_step)
            return {};
        m_step = parsed->first;
        return statusLine(m_step);
    }
    if (const auto rest = after(line, QLatin1StringView("@@WARNUNG"))) {
        const auto parsed = stepAndText(*rest, stepCount);
        if (!parsed)
            return {};
        const QString warning = parsed->second.isEmpty() ? stepTitle(parsed->first) : parsed->second;
        m_warnings.append(warning);
        return text("Warnung: ", "Warning: ") + warning;
    }
    if (const auto rest = after(line, QLatin1StringView("@@FERTIG"))) {
        if (rest->isEmpty())
            return {};
        const qsizetype space = rest->indexOf(QLatin1Char(' '));
        m_finishWord = rest->left(space < 0 ? rest->size() : space);
        m_finishText = space < 0 ? QString() : rest->mid(space + 1).trimmed();
        return {};
    }
    return {};
}

QString ScriptProgress::resultLine(bool endedNormally, int exitStatus) const
{
    const bool ok = endedNormally && exitStatus == 0 && m_finishWord == QLatin1String("ok") && m_warnings.isEmpty();
    if (ok)
        return QStringLiteral("ERGEBNIS ok ") + text("Quorvel wurde entfernt.", "Quorvel has been removed.");

    QString why;
    if (!m_finishText.isEmpty())
        why = m_finishText;
    else if (!m_warnings.isEmpty())
        why = m_warnings.join(QStringLiteral("; "));
    else if (!endedNormally)
        why = text("Das Entfernen-Skript wurde abgebrochen.", "The removal script was aborted.");
    else if (!m_finishWord)
        why = text("Das Entfernen-Skript endete ohne Abschluss (Status %1).",
                   "The removal script ended without finishing (status %1).").arg(exitStatus);
    else
        why = text("Das Entfernen-Skript meldet: %1", "The removal script reports: %1").arg(*m_finishWord);
    return QStringLiteral("ERGEBNIS teilweise ") + text("Quorvel wurde nicht vollständig entfernt: ",
                                                         "Quorvel was not removed completely: ") + why;
}
