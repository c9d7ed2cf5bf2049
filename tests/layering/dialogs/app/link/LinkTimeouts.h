// The link side's timeouts, beside its main header.
