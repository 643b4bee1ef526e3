import QtQuick
import Qt5Compat.GraphicalEffects

// The blur of `Materialize`, in a file of its own: the effects module (and
// the shader compiler it loads) is only worth its start-up time and memory
// where a scene graph with shaders can use it. Laid over its Materialize,
// which it reads the state from.
FastBlur {
    radius: 5 * (parent && parent.draussen !== undefined ? parent.draussen : 0)
}
