import QtQuick
import Quorvel.Kit

// The layer the main window lays over its whole content: plays the success
// glow for RewardCenter.current. A new reward replaces a running glow at once
// and starts from the beginning. Never takes a click.
Item {
    id: overlay

    // The desktop's wish for less motion: only the wash and a still card.
    property bool reduceMotion: KitEnvironment.reduceMotion
    readonly property var current: RewardCenter.current

    enabled: false
    Accessible.ignored: current === null || current === undefined

    Repeater {
        // A fresh list per reward: a new delegate, with a fresh start and
        // fresh sparks, for every new reward.
        model: overlay.current ? [overlay.current] : []
        delegate: SuccessGlow {
            required property var modelData
            width: overlay.width
            height: overlay.height
            reward: modelData
            reduceMotion: overlay.reduceMotion
        }
    }
}
