#pragma once

#include <QByteArray>

// What a controller answers to the version read: its model code and two version bytes.
// Every upgrade route reads the controller's model through this: any answer but those three
// bytes leaves the model unknown, and an image is never sent to an unknown model.
struct KAVControllerVersion
{
    int model = -1;
    int version0 = 0;
    int version1 = 0;
    bool known() const { return model >= 0; }
    static KAVControllerVersion fromReply(const QByteArray &reply);
};

// What the program reads of a firmware file: the length field in front, and the model code
// of the controller the image is for and its version in the last four bytes. Everything
// between is opaque.
class KAVFirmwareImage
{
public:
    explicit KAVFirmwareImage(const QByteArray &file);

    // Long enough to hold the length field and the model and version bytes.
    bool readable() const { return m_readable; }
    int model() const { return m_model; }
    int version0() const { return m_version0; }
    int version1() const { return m_version1; }

    // Versions compare as numbers: major, then the two minor digits.
    static int versionRank(int b0, int b1);
    int versionRank() const { return versionRank(m_version0, m_version1); }

    enum Fit {
        Fits,        // the controller is of the image's model
        OtherModel,  // it is of another one: a flashed image would disable it
        Unchecked,   // the controller's model is not known, or the file holds none
    };
    // cardModel below 0: the controller did not say.
    Fit fitFor(int cardModel) const;

private:
    bool m_readable = false;
    int m_model = -1;
    int m_version0 = 0;
    int m_version1 = 0;
};
