#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

// Cuts the script's output into lines. Bytes are kept until their line feed
// arrives and each line is decoded whole, so a character split across two
// reads stays one character. A line longer than `maxLineBytes` keeps its
// head and loses the rest: the buffer never grows with a line that does not end.
class LineReader
{
public:
    static constexpr qsizetype maxLineBytes = 64 * 1024;

    // The lines completed by `bytes`, in order, without their line feeds.
    QStringList feed(QByteArrayView bytes);
    // Text after the last line feed (never handled as a line).
    qsizetype pendingBytes() const { return m_pending.size(); }

private:
    void append(QByteArrayView part);

    QByteArray m_pending;
};
