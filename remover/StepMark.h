#pragma once

#include "ScriptProgress.h"

#include <QTimer>
#include <QWidget>

// The 16 × 16 mark in front of a step: an open circle while it waits, a
// spinner while it runs, a green check when done, an orange triangle when
// it did not complete.
class StepMark : public QWidget
{
    Q_OBJECT

public:
    explicit StepMark(QWidget *parent = nullptr);

    void setState(ScriptProgress::State state, const QString &description);
    ScriptProgress::State state() const { return m_state; }
    void freeze();

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ScriptProgress::State m_state = ScriptProgress::State::waiting;
    QTimer m_turn;
    int m_phase = 0;
};
