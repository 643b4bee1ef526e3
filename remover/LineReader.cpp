#include "LineReader.h"

#include <QString>

namespace {

// Cuts a capped line back to the start of a UTF-8 sequence, so the cap does
// not turn the last character into a replacement character.
qsizetype utf8Boundary(const QByteArray &bytes, qsizetype end)
{
    qsizetype at = end;
    while (at > 0 && end - at < 4 && (uchar(bytes.at(at - 1)) & 0xC0) == 0x80)
        --at;
    if (at > 0 && uchar(bytes.at(at - 1)) >= 0xC0) {
        const uchar lead = uchar(bytes.at(at - 1));
        const qsizetype need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (end - (at - 1) < need)
            return at - 1;
    }
    return end;
}

} // namespace

void LineReader::append(QByteArrayView part)
{
    const qsizetype room = maxLineBytes - m_pending.size();
    if (room > 0)
        m_pending.append(part.first(qMin(room, part.size())));
}

QStringList LineReader::feed(QByteArrayView bytes)
{
    QStringList lines;
    while (!bytes.isEmpty()) {
        const qsizetype feedAt = bytes.indexOf('\n');
        if (feedAt < 0) {
            append(bytes);
            break;
        }
        append(bytes.first(feedAt));
        const qsizetype end = m_pending.size() == maxLineBytes ? utf8Boundary(m_pending, m_pending.size())
                                                               : m_pending.size();
        lines.append(QString::fromUtf8(m_pending.constData(), end));
        m_pending.clear();
        bytes = bytes.sliced(feedAt + 1);
    }
    // Keep a buffer that held a long line from holding its memory.
    if (m_pending.isEmpty() && m_pending.capacity() > 4096)
        m_pending.squeeze();
    return lines;
}
