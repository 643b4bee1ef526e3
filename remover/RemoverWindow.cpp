/*
 * Shows the steps, the outcome and an OK button in a window of fixed width. The constructor builds
 * one row per step into the parallel lists m_marks, m_labels and m_notes; showSteps() fills them,
 * showOutcome() replaces the texts and unlocks OK, and both end in fitHeight() because either can
 * change the height needed. Colours take their own path: changeEvent() picks a tone, applyLook()
 * sets it, and applyTextColors() recolours the labels using the m_waiting flags from showSteps().
 * Closing is refused, so okPressed is how a user's consent gets out.
 */
#include "RemoverWindow.h"

#include "RemoverFont.h"
#include "StepMark.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Secondary text: the text colour eased towards the window, unless the
// palette asks for full contrast (then placeholder equals text).
QColor secondaryText(const QPalette &p)
{
    const QColor text = p.color(QPalette::WindowText);
    const QColor placeholder = p.color(QPalette::PlaceholderText);
    return placeholder == text ? text : placeholder;
}

} // namespace

RemoverWindow::RemoverWindow(const RemoverText &text, const QPixmap &icon, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint)
    , m_text(text)
{
    setWindowTitle(text.windowTitle());
    setFixedSize(fixedWidth, minimumWindowHeight);
    // Before the labels: they take their fonts from the window's.
    RemoverFont::apply(this);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->setContentsMargins(24, 22, 24, 20);

    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    auto *iconLabel = new QLabel;
    iconLabel->setFixedSize(48, 48);
    // Scaled to device pixels, 96 by 96 on a display with ratio 2; the label then draws that into
    // its 48 by 48 area and stays sharp.
    iconLabel->setPixmap(icon.scaled(QSize(48, 48) * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    iconLabel->setScaledContents(true);
    header->addWidget(iconLabel, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_headline = new QLabel(text.headlineRunning());
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(16);
    m_headline->setFont(bold);
    m_headline->setTextFormat(Qt::PlainText);
    m_detail = new QLabel(text.detailRunning());
    // showOutcome() puts the final message here. As plain text, a "<" in it is shown and not read
    // as markup.
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setWordWrap(true);
    m_detail->setFixedWidth(330);
    m_detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    texts->addWidget(m_headline);
    texts->addWidget(m_detail);
    texts->addStretch();
    header->addLayout(texts, 1);
    column->addLayout(header);

    m_progress = new QProgressBar;
    m_progress->setRange(0, ScriptProgress::stepCount);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(412);
    m_progress->setFixedHeight(8);
    column->addWidget(m_progress);

    QFont small = font();
    // One pixel below the window's font but not under 10, so 14 gives 13. QFontInfo is asked
    // because QFont::pixelSize() returns -1 for a font set in points.
    small.setPixelSize(qMax(10, QFontInfo(font()).pixelSize() - 1));
    for (int step = 1; step <= ScriptProgress::stepCount; ++step) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *mark = new StepMark;
        auto *label = new QLabel(text.stepTitle(step));
        label->setTextFormat(Qt::PlainText);
        // What did not complete, in the script's words, under the step.
        auto *note = new QLabel;
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        note->setFont(small);
        // The bar's 412 less 16 and the row's spacing of 10 leaves 386. A fixed width lets the
        // wrapped text settle its height.
        note->setFixedWidth(412 - 16 - 10);
        // A hidden widget takes no room in the layout, so a step without warnings stays one line
        // high.
        note->hide();
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(label);
        texts->addWidget(note);
        row->addWidget(mark, 0, Qt::AlignTop);
        row->addLayout(texts, 1);
        column->addLayout(row);
        // The lists only point at the widgets. Adding the row to the window's layout makes the
        // window their parent, and it deletes them.
        m_marks.append(mark);
        m_labels.append(label);
        m_notes.append(note);
    }
    column->addStretch();

    auto *footer = new QHBoxLayout;
    footer->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setEnabled(false);
    m_ok->setMinimumWidth(88);
    footer->addWidget(m_ok);
    column->addLayout(footer);
    m_ok->setCursor(Qt::PointingHandCursor);
    connect(m_ok, &QPushButton::clicked, this, &RemoverWindow::okPressed);
    // The tone is read first because applyLook() overwrites the palette. Both wait until here
    // because applyLook() reaches the bar, the button and the labels.
    m_tone = RemoverLook::toneOf(palette());
    applyLook();
    // Return presses OK once it is enabled, wherever the focus is.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (m_ok->isEnabled())
                m_ok->click();
        });
    }
}

RemoverWindow::~RemoverWindow() = default;

void RemoverWindow::showSteps(const ScriptProgress &progress)
{
    for (int step = 1; step <= ScriptProgress::stepCount; ++step) {
        const ScriptProgress::State state = progress.state(step);
        // Steps count from 1, the lists from 0.
        m_marks.at(step - 1)->setState(state, m_text.stateDescription(int(state)));
        // Stored for applyTextColors(), which also runs on a palette change, when no
        // ScriptProgress is at hand.
        m_waiting[step - 1] = state == ScriptProgress::State::waiting;
        // A copy, so the trimming below leaves the progress itself as it was.
        QStringList lines = progress.warnings(step);
        for (QString &line : lines)
            line = line.trimmed();
        QLabel *note = m_notes.at(step - 1);
        note->setText(lines.join(QLatin1Char('\n')));
        note->setVisible(!lines.isEmpty());
    }
    m_progress->setValue(progress.settledCount());
    applyTextColors();
    fitHeight();
}

void RemoverWindow::fitHeight()
{
    // Taller only where the script's words need it, never narrower; the
    // middle stays where it was, within the screen.
    layout()->activate();
    // Asks for the height at this width because wrapped labels grow taller with longer text. The
    // activate() before it makes the layout take in texts and notes that have just changed.
    const int needed = qMax(minimumWindowHeight, layout()->totalHeightForWidth(fixedWidth));
    const QRect free = screen() ? screen()->availableGeometry() : QRect();
    const int wanted = free.isValid() ? qMin(needed, free.height()) : needed;
    if (wanted == height())
        return;
    // Taken before the resize, which keeps the top left corner and so moves the middle.
    const QPoint middle = frameGeometry().center();
    setFixedHeight(wanted);
    // Before the first show there is no position to keep; showEvent() centres the window with
    // whatever height it has by then.
    if (m_placed)
        centreAt(middle);
}

void RemoverWindow::centreAt(const QPoint &middle)
{
    QRect frame = frameGeometry();
    frame.moveCenter(middle);
    if (screen()) {
        const QRect free = screen()->availableGeometry();
        // QRect::bottom() is top + height - 1, hence the + 1: with free space from 25 to 899, a
        // frame 500 high may start at 400 at the lowest. The outer qMax wins when the frame is
        // taller than the space, so the title bar stays in view.
        frame.moveTop(qMax(free.top(), qMin(frame.top(), free.bottom() - frame.height() + 1)));
    }
    move(frame.topLeft());
}

void RemoverWindow::showEvent(QShowEvent *event)
{
    // Centred on the screen once, when it first shows.
    if (!m_placed && screen()) {
        // From now on fitHeight() keeps the window's middle, and hiding and showing it again does
        // not move it.
        m_placed = true;
        centreAt(screen()->availableGeometry().center());
    }
    QWidget::showEvent(event);
}

void RemoverWindow::applyTextColors()
{
    // Gives the label its own text colour, which then no longer follows the window's palette. Each
    // change of look therefore has to come through here again.
    auto tint = [this](QLabel *label, bool secondary) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, secondary ? secondaryText(palette()) : palette().color(QPalette::WindowText));
        label->setPalette(p);
    };
    tint(m_detail, true);
    for (qsizetype i = 0; i < m_labels.size(); ++i)
        tint(m_labels.at(i), m_waiting[size_t(i)]);
    for (QLabel *note : std::as_const(m_notes))
        tint(note, true);
}

void RemoverWindow::applyLook()
{
    // RemoverLook::apply() sets this window's palette, which sends a PaletteChange back into
    // changeEvent(). Without the flag that event would start applyLook() again from inside itself.
    m_styling = true;
    RemoverLook::apply(this, m_progress, m_ok, m_tone);
    m_styling = false;
    applyTextColors();
}

// The test on m_detail skips a palette change that arrives before the labels exist.
void RemoverWindow::changeEvent(QEvent *event)
{
    // A system palette that changes while the window shows (light to dark,
    // high contrast) gives the look of its tone; the secondary colours follow.
    if (event->type() == QEvent::PaletteChange && m_detail && !m_styling) {
        m_tone = RemoverLook::toneOf(palette());
        applyLook();
    }
    QWidget::changeEvent(event);
}

void RemoverWindow::showOutcome(const QString &headline, const QString &detail)
{
    m_headline->setText(headline);
    m_detail->setText(detail);
    // Fills the bar even when steps are unsettled. showSteps() sets it back to the settled count,
    // so the controller's finish() refreshes the steps before it calls this.
    m_progress->setValue(m_progress->maximum());
    // Enabled before setFocus(), since a disabled widget does not take the focus.
    m_ok->setEnabled(true);
    m_ok->setDefault(true);
    m_ok->setFocus();
    fitHeight();
}

QString RemoverWindow::headlineText() const { return m_headline->text(); }
QString RemoverWindow::detailText() const { return m_detail->text(); }
bool RemoverWindow::isOkEnabled() const { return m_ok->isEnabled(); }
int RemoverWindow::progressValue() const { return m_progress->value(); }

void RemoverWindow::freezeSpinners()
{
    for (StepMark *mark : std::as_const(m_marks))
        mark->freeze();
}

void RemoverWindow::closeEvent(QCloseEvent *event)
{
    // The only way out is OK: the removal must not be left half-watched.
    event->ignore();
}

QPixmap RemoverWindow::ownIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is drawn on a 48 by 48 grid: at size 96 the factor is 2 and the 2.4 pen
    // becomes 4.8 wide. Dividing by 48.0 keeps the fraction, where an integer division would turn
    // size 32 into 0.
    p.scale(size / 48.0, size / 48.0);
    QLinearGradient fill(0, 0, 0, 48);
    fill.setColorAt(0, QColor(0x5A, 0x8D, 0xF0));
    fill.setColorAt(1, QColor(0x2F, 0x5B, 0xC9));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(2, 2, 44, 44), 11, 11);
    // A bin: lid, handle, body with three ribs.
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this the gradient brush would still be set and drawPath() would fill the body as
    // well as outline it.
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(14, 15), QPointF(34, 15));
    p.drawLine(QPointF(20.5, 15), QPointF(21.5, 11.5));
    p.drawLine(QPointF(21.5, 11.5), QPointF(26.5, 11.5));
    p.drawLine(QPointF(26.5, 11.5), QPointF(27.5, 15));
    // The path is left open at the top, under the lid, so no line joins its two upper ends.
    QPainterPath body;
    body.moveTo(16, 18);
    body.lineTo(17.5, 36);
    body.lineTo(30.5, 36);
    body.lineTo(32, 18);
    p.drawPath(body);
    for (double x : {20.5, 24.0, 27.5})
        p.drawLine(QPointF(x, 21), QPointF(x, 32.5));
    return pixmap;
}

#include "moc_RemoverWindow.cpp"
