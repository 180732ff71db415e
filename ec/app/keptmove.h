// Copies each value the document keeps into its dialog field (toDialog) or the field back,
// so one list of pairs serves both directions of a dialog exchange.
#pragma once

struct KeptMove {
  bool toDialog;
  template <class T>
  void operator()(T& kept, T& field) const {
    if (toDialog)
      field = kept;
    else
      kept = field;
  }
};
