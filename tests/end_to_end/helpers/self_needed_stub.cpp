// Gives its name to a preloaded library linked against it, which so lists
// its own name among the libraries it needs.
