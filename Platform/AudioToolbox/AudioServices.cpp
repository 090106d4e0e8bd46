/*
 * Uses Qt's beep for every sound ID, given an application object.
 */
#include "AudioToolbox/AudioServices.h"

#include <QApplication>

void AudioServicesPlayAlertSound(SystemSoundID /*sound*/) {
    if (QApplication::instance())
        QApplication::beep();
}
