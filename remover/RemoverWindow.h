#pragma once

#include "RemoverLook.h"
#include "RemoverText.h"
#include "ScriptProgress.h"

#include <QPixmap>

#include <array>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class StepMark;

// The remover's one window, built in code: headline and detail beside the
// icon, a bar of the five steps, one row per step with the script's warnings
// under it, and OK. Title bar only, kept on top, centred on the screen; 460
// points wide and 360 high, taller only when the script's words need it. It
// cannot be closed, only left through OK (GUI thread).
class RemoverWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int fixedWidth = 460;
    static constexpr int minimumWindowHeight = 360;

    RemoverWindow(const RemoverText &text, const QPixmap &icon, QWidget *parent = nullptr);
    ~RemoverWindow() override;

    // Redraws every step row and the bar from the steps' states.
    void showSteps(const ScriptProgress &progress);
    // The end: outcome texts, a full bar, OK enabled and focused.
    void showOutcome(const QString &headline, const QString &detail);

    // For pictures and tests.
    QString headlineText() const;
    QString detailText() const;
    bool isOkEnabled() const;
    int progressValue() const;
    // Stops the spinners' turning so a picture shows one fixed phase.
    void freezeSpinners();

    // The icon drawn when "--icon" gives none that loads.
    static QPixmap ownIcon(int size);

signals:
    void okPressed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyTextColors();
    void applyLook();
    void fitHeight();
    void centreAt(const QPoint &middle);

    RemoverText m_text;
    QLabel *m_headline = nullptr;
    QLabel *m_detail = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_ok = nullptr;
    QList<StepMark *> m_marks;
    QList<QLabel *> m_labels;
    QList<QLabel *> m_notes;
    bool m_placed = false;
    // Set while the window puts on the app's look (its own palette change).
    bool m_styling = false;
    RemoverLook::Tone m_tone = RemoverLook::Tone::light;
    std::array<bool, ScriptProgress::stepCount> m_waiting{true, true, true, true, true};
};
