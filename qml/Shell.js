.pragma library
// Helpers of the main window that need no object: kept apart so they can be tested.

// The window title: the executable's base name from the first command-line argument,
// cut at the last "\" (or "/") and at the first "."; without a folder part, the fallback.
function exeName(argv0, fallback) {
    var path = String(argv0 || "")
    var slash = path.lastIndexOf("\\")
    if (slash < 0)
        slash = path.lastIndexOf("/")
    if (slash < 0)
        return fallback
    var rest = path.substring(slash + 1)
    var dot = rest.indexOf(".")
    // Executables without an extension keep their whole name.
    return dot < 0 ? rest : rest.substring(0, dot)
}
