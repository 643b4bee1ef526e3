/*
 * Paints one step's state as a small mark in colours taken from the widget's palette. setState
 * stores the state and runs the timer only while the step is running; each tick advances m_phase,
 * and paintEvent reads both to draw the mark afresh.
 */
#include "StepMark.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Lightness runs from 0 to 255, so a window colour in the lower half counts as dark.
bool isDarkPalette(const QPalette &palette) { return palette.color(QPalette::Window).lightness() < 128; }

QColor markGreen(const QPalette &p) { return isDarkPalette(p) ? QColor(0x30, 0xD1, 0x58) : QColor(0x24, 0x9A, 0x3E); }
QColor markOrange(const QPalette &p) { return isDarkPalette(p) ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xC9, 0x6A, 0x00); }

} // namespace

StepMark::StepMark(QWidget *parent) : QWidget(parent)
{
    setFixedSize(16, 16);
    // Twelve phases of 80 ms make one turn in just under a second.
    m_turn.setInterval(80);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 1) % 12;
        update();
    });
}

void StepMark::setState(ScriptProgress::State state, const QString &description)
{
    m_state = state;
    setAccessibleDescription(description);
    if (state == ScriptProgress::State::running)
        m_turn.start();
    else
        m_turn.stop();
    update();
}

// Keeps state and phase, so the spinner stays visible but still; a later setState to running
// starts it again.
void StepMark::freeze() { m_turn.stop(); }

void StepMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    switch (m_state) {
    case ScriptProgress::State::waiting:
        p.setPen(QPen(pal.color(QPalette::PlaceholderText), 1.5));
        p.drawEllipse(box);
        break;
    case ScriptProgress::State::running: {
        // Twelve spokes, the leading one darkest.
        const QColor ink = pal.color(QPalette::WindowText);
        p.translate(rect().center() + QPointF(0.5, 0.5));
        for (int i = 0; i < 12; ++i) {
            QColor c = ink;
            // Adding 12 keeps the remainder from going negative. At phase 3, spoke 2 gets 11 and
            // is fully opaque, while spoke 3 gets 0 and the faintest alpha, 0.15; the next phase
            // moves both one spoke on.
            c.setAlphaF(0.15 + 0.85 * float((i + 12 - m_phase) % 12) / 11.0f);
            p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -3.5), QPointF(0, -6.5));
            p.rotate(30);
        }
        break;
    }
    case ScriptProgress::State::done: {
        p.setPen(Qt::NoPen);
        p.setBrush(markGreen(pal));
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        QPainterPath check;
        check.moveTo(4.4, 8.3);
        check.lineTo(7.0, 10.9);
        check.lineTo(11.8, 5.4);
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Without this the green brush would still be set, and drawPath would fill the open check
        // as if it were closed.
        p.setBrush(Qt::NoBrush);
        p.drawPath(check);
        break;
    }
    case ScriptProgress::State::failed: {
        QPainterPath triangle;
        triangle.moveTo(8, 1.2);
        triangle.lineTo(15.2, 14.6);
        triangle.lineTo(0.8, 14.6);
        triangle.closeSubpath();
        p.setPen(QPen(markOrange(pal), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(markOrange(pal));
        p.drawPath(triangle);
        p.setPen(QPen(Qt::white, 1.7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 5.6), QPointF(8, 9.6));
        // With the round cap, a single point becomes a dot as wide as the pen.
        p.drawPoint(QPointF(8, 12.3));
        break;
    }
    }
}

#include "moc_StepMark.cpp"
