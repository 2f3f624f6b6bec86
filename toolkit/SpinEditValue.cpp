// Placeholder: filled in with its unit.
