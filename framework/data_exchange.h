#pragma once

class Dialog;

// One run of the exchange between a dialog's boxes and its members. Once a
// box has failed, the exchange stops: later boxes are left alone.
class DataExchange {
public:
    DataExchange(Dialog& dialog, bool saveAndValidate) : m_dialog(dialog), m_saveAndValidate(saveAndValidate) {}
    bool SaveAndValidate() const { return m_saveAndValidate; }
    bool Failed() const { return m_failed; }
    // Tells the user that the box does not hold a number, then puts the
    // focus on it with its text selected.
    void FailNotANumber(int controlId);
    Dialog& GetDialog() const { return m_dialog; }

private:
    Dialog& m_dialog;
    bool m_saveAndValidate;
    bool m_failed = false;
};

// Boxes to members: the box's text read as a number into value, which is
// left as it was when the text is not a number. Members to boxes: the
// shortest text that reads back as value.
void ExchangeDouble(DataExchange& exchange, int controlId, double& value);
