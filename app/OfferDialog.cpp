/*
 * Builds the helper offer and turns the pressed button's index back into an answer, so the button
 * order in alert() and the cases in answerFor() have to change together.
 */
#include "OfferDialog.h"

namespace OfferDialog {

KitAlert::Alert alert()
{
    const Privileged::OfferTexts texts = Privileged::offerTexts();
    return {texts.message, texts.informative, {texts.allow, texts.later, texts.never}, 1};
}

Privileged::OfferAnswer answerFor(int index)
{
    switch (index) {
    case 0: return Privileged::OfferAnswer::allow;
    case 2: return Privileged::OfferAnswer::never;
    // Index 1 and an index outside the list both count as later.
    default: return Privileged::OfferAnswer::later;
    }
}

void present(std::function<void(Privileged::OfferAnswer)> answer)
{
    KitAlert::present(alert(), [answer = std::move(answer)](int index) {
        if (answer)
            answer(answerFor(index));
    });
}

void tellFailure(const QString &message, const QString &information)
{
    KitAlert::present({message, information, {QStringLiteral("OK")}, 0}, {});
}

} // namespace OfferDialog
