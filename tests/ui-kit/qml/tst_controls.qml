import QtQuick
import QtTest
import Quorvel.Kit

// Sizes and states of buttons, cards, badges, headers and hint boxes that the
// screens rely on.
Item {
    id: root
    width: 800
    height: 900

    ProminentButton { id: fixedRegular; text: "Bereinigen"; fixedWidth: 200 }
    ProminentButton { id: fixedCompact; y: 40; text: "Bereinigen"; size: "compact"; fixedWidth: 200 }
    ProminentButton { id: longLabel; y: 80; text: "Eine sehr, sehr lange Beschriftung"; fixedWidth: 80 }
    SecondaryButton { id: natural; y: 120; text: "Abbrechen" }
    SecondaryButton { id: disabledButton; y: 160; text: "Aus"; enabled: false }

    Column {
        y: 200
        width: 400
        CardSection { id: emptyCard; width: parent.width; title: "Leer"; footer: "Fußnote" }
        CardSection {
            id: threeRows
            width: parent.width
            title: "Größe"
            CardRow { KitText { text: "Eins" } }
            CardRow { KitText { text: "Zwei" } }
            CardRow { KitText { text: "Drei" } }
        }
        CardSection {
            id: oneRow
            width: parent.width
            CardRow { KitText { text: "Allein" } }
        }
    }

    Badge { id: fixedBadge; y: 600; text: "Ein ziemlich langer Text"; fixedWidth: 80 }
    Badge { id: freeBadge; y: 640; text: "Ein ziemlich langer Text" }
    SectionHeader { id: header; y: 680; text: "Größe" }
    SectionHeader { id: keptHeader; y: 700; text: "Größe"; keepsCase: true }
    HintBox { id: shortHint; y: 720; width: 600; text: "Kurz."; SecondaryButton { text: "OK"; size: "compact" } }
    HintBox { id: longHint; y: 780; width: 300; text: "Ein Hinweis, der für eine Zeile neben dem Knopf viel zu lang ist."; SecondaryButton { text: "Öffnen"; size: "compact" } }
    HintBox { id: plainHint; y: 860; width: 300; text: "Ohne Zubehör." }

    DraggableScrollView {
        id: shortPage
        x: 420; y: 0
        width: 300; height: 300
        Column {
            width: parent.width
            KitText { text: "Eins" }
            KitText { text: "Zwei" }
            KitText { text: "Drei" }
        }
    }
    DraggableScrollView {
        id: tallPage
        x: 420; y: 320
        width: 300; height: 100
        Column {
            width: parent.width
            Repeater { model: 20; KitText { text: "Zeile " + index } }
        }
    }
    InfoAccordion { id: accordion; x: 420; y: 440; width: 300; title: "Wozu?"; text: "Darum." }
    MavrixPill { id: plainPill; x: 420; y: 520 }
    MavrixPill { id: linkPill; x: 500; y: 520; opensMavrix: true }
    SignalSpy { id: plainClicks; target: plainPill; signalName: "clicked" }

    Text { id: drawnCaption; y: 560; font: Typography.font("caption", true); text: "Homebrew-Casks" }
    Text { id: drawnBody; y: 580; font: Typography.font("body", false); text: "Große & alte Dateien" }

    function dividers(card) {
        let n = 0
        const items = card.rows
        for (let i = 0; i < items.length; ++i) {
            const r = items[i]
            if (r.isCardRow === true && !r.isLast)
                ++n
        }
        return n
    }

    TestCase {
        name: "Controls"
        when: windowShown

        function test_fixedWidths() {
            compare(fixedRegular.width, 200)
            verify(fixedRegular.height >= 34)
            compare(fixedCompact.width, 200)
            verify(fixedCompact.height >= 34)
            compare(longLabel.width, 80, "the label overflows instead of widening the button")
            verify(longLabel.contentItem.implicitWidth > 80 - 32)
            compare(natural.width, natural.contentItem.implicitWidth + 32)
        }

        function test_disabledLook() {
            compare(disabledButton.opacity, 0.45)
            mouseMove(disabledButton, 5, 5)
            verify(!disabledButton.hoverFill)
        }

        function test_cards() {
            compare(emptyCard.height, 0)
            verify(!emptyCard.hasRows)
            verify(threeRows.hasRows)
            compare(dividers(threeRows), 2)
            compare(dividers(oneRow), 0)
            const row = threeRows.rows[0]
            KitEnvironment.density = "regular"
            compare(row.minHeight, 32)
            compare(row.vPad, 7)
            verify(row.height >= 46 + 1)
            KitEnvironment.density = "compact"
            compare(row.minHeight, 26)
            compare(row.vPad, 4)
            compare(threeRows.rows[2].height, 34)
            KitEnvironment.density = "regular"
        }

        function test_badges() {
            compare(fixedBadge.width, 80)
            compare(freeBadge.width, freeBadge.children[1].implicitWidth + 22)
        }

        function test_headers() {
            compare(header.displayedText, "GRÖSSE")
            compare(header.Accessible.name, "Größe")
            compare(keptHeader.displayedText, "Größe")
        }

        // TextMeasure measures with the font that Qt Quick draws with.
        function test_measureMatchesDrawing() {
            compare(drawnCaption.font.family, "QuorvelRounded")
            verify(Typography.available)
            verify(Math.abs(Typography.width(drawnCaption.text, "caption", true) - drawnCaption.implicitWidth) <= 1)
            verify(Math.abs(Typography.width(drawnBody.text, "body", false) - drawnBody.implicitWidth) <= 1)
        }

        function test_scrollPages() {
            compare(shortPage.viewportHeight, 300)
            compare(shortPage.contentHeight, 300, "short content still fills the page")
            verify(tallPage.contentHeight > 100)
            tallPage.height = 150
            compare(tallPage.viewportHeight, 150)
            shortPage.height = 500
            compare(shortPage.contentHeight, 500)
        }

        function test_accordion() {
            verify(!accordion.isOpen)
            compare(accordion.children[1].Accessible.description.indexOf("zugeklappt"), 0)
            mouseClick(accordion, 20, 10)
            verify(accordion.isOpen)
            compare(accordion.children[1].Accessible.description.indexOf("aufgeklappt"), 0)
            mouseClick(accordion, 20, 10)
            verify(!accordion.isOpen)
        }

        function test_pillWithoutLinkIgnoresClicks() {
            compare(plainPill.height, 19)
            mouseClick(plainPill)
            compare(plainClicks.count, 0)
            mouseMove(plainPill, 5, 5)
            verify(!plainPill.lit)
            verify(linkPill.enabled)
        }

        function test_hintLayout() {
            verify(shortHint.sideBySide)
            verify(!longHint.sideBySide)
            verify(plainHint.sideBySide)
            verify(!plainHint.hasAccessory)
            // The accessory sits below the text at the trailing edge.
            const acc = longHint.accessoryItem
            verify(acc.y > 20)
            compare(acc.x + acc.width, longHint.width - 12)
        }
    }
}
