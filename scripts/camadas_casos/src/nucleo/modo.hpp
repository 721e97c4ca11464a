// The mode, read by the state.
