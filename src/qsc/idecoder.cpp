/*
 * Out-of-line constructor and destructor of the abstract decoder interface.
 */
#include "idecoder.h"

namespace qsc {

IDecoder::IDecoder(QObject *parent)
    : QObject(parent)
{
}

IDecoder::~IDecoder() = default;

} // namespace qsc
