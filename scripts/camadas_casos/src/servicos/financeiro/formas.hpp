// The fees of the payment methods.
