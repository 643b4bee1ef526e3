#include "OfferDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace OfferDialog {

void present(std::function<void(Privileged::OfferAnswer)> answer)
{
    const Privileged::OfferTexts texts = Privileged::offerTexts();
    auto *box = new QMessageBox(QMessageBox::NoIcon, QString(), texts.message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    box->setInformativeText(texts.informative);
    box->setWindowModality(Qt::ApplicationModal);
    QPushButton *allow = box->addButton(texts.allow, QMessageBox::AcceptRole);
    QPushButton *later = box->addButton(texts.later, QMessageBox::RejectRole);
    box->addButton(texts.never, QMessageBox::DestructiveRole);
    box->setDefaultButton(allow);
    QObject::connect(box, &QMessageBox::finished, box, [box, allow, later, answer] {
        const QAbstractButton *clicked = box->clickedButton();
        if (clicked == allow)
            answer(Privileged::OfferAnswer::allow);
        else if (clicked == later || !clicked)
            answer(Privileged::OfferAnswer::later);
        else
            answer(Privileged::OfferAnswer::never);
    });
    box->open();
}

} // namespace OfferDialog
