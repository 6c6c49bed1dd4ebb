/*
 * Maps a scale source to a fixed lower-case word, with "default" also for a value that has no case
 * of its own.
 */
#include "UScaleSource.h"

const char* ScaleSourceName(TScaleSource source)
{
    switch (source) {
    case TScaleSource::Pulse:
        return "pulse";
    case TScaleSource::Option:
        return "option";
    case TScaleSource::Default:
        break;
    }
    return "default";
}
