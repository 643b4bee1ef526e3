import QtQuick
import QtTest
import Quorvel.Kit

// A self-dismissing message waits only while it is armed and not under the
// pointer; every new wait runs the full delay.
Item {
    id: root
    width: 400
    height: 300

    Rectangle {
        id: message
        x: 20; y: 20
        width: 200; height: 60
        AutoDismiss { id: auto; delay: 60000 }
    }
    SignalSpy { id: dismissed; target: auto; signalName: "dismiss" }

    TestCase {
        name: "AutoDismiss"
        when: windowShown

        function test_restingPointerHoldsAndActiveCancels() {
            dismissed.clear()
            mouseMove(root, 350, 250)
            verify(!auto.waiting)
            auto.active = true
            verify(auto.waiting)

            // Under the pointer: no wait at all, however long it rests.
            mouseMove(message, 50, 30)
            tryVerify(() => auto.hovered)
            verify(!auto.waiting)

            // Leaving starts a new, full wait.
            mouseMove(root, 350, 250)
            tryVerify(() => !auto.hovered)
            verify(auto.waiting)

            // Disarming cancels; arming again starts a new wait.
            auto.active = false
            verify(!auto.waiting)
            auto.active = true
            verify(auto.waiting)
            compare(dismissed.count, 0)
            auto.active = false
        }

        function test_dismissesOncePerWait() {
            dismissed.clear()
            auto.delay = 1
            auto.active = true
            tryCompare(dismissed, "count", 1)
            verify(!auto.waiting) // no second dismissal pending
            auto.active = false
            auto.delay = 60000
        }
    }
}
