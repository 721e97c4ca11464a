// Allowed: a source includes its own header.
