/*
 * Carries a web address and a window name through cloning, attributes and the binary record, in
 * which both strings follow one integer.
 */
#include "actions/COrvActionOpenWebpage.h"

#include <IAttributes.h>

#include "engine/VindelActionTypes.h"
#include "format/CVindelDeserializer.h"
#include "format/CVindelSerializer.h"

using namespace irr;

namespace
{
const c8* const URL_ATTRIBUTE = "URL";
const c8* const TARGET_ATTRIBUTE = "Target";
} // namespace

s32 COrvActionOpenWebpage::getType() const
{
	return EOAT_OPEN_WEBPAGE;
}

IOrvAction* COrvActionOpenWebpage::createClone()
{
	COrvActionOpenWebpage* clone = new COrvActionOpenWebpage();
	clone->URL = URL;
	clone->Target = Target;
	return clone;
}

void COrvActionOpenWebpage::serializeAttributes(io::IAttributes* out, scene::ISceneManager* sceneManager)
{
	if (!out)
		return;
	out->addString(URL_ATTRIBUTE, URL.c_str());
	out->addString(TARGET_ATTRIBUTE, Target.c_str());
}

void COrvActionOpenWebpage::deserializeAttributes(io::IAttributes* in, scene::ISceneManager* sceneManager)
{
	if (!in)
		return;
	// An attribute that is absent leaves its field as it was, so a partial set changes only what
	// it names.
	if (in->existsAttribute(URL_ATTRIBUTE))
		URL = in->getAttributeAsString(URL_ATTRIBUTE);
	if (in->existsAttribute(TARGET_ATTRIBUTE))
		Target = in->getAttributeAsString(TARGET_ATTRIBUTE);
}

void COrvActionOpenWebpage::writeRecord(CVindelSerializer* writer)
{
	writer->writeS32(0);
	writer->writeString(URL);
	writer->writeString(Target);
}

void COrvActionOpenWebpage::readRecord(CVindelDeserializer* reader)
{
	// The integer is written as 0 and its value is not used, but it must be read: without this the
	// URL would be read from the wrong place in the record.
	reader->readS32();
	reader->readString(URL);
	reader->readString(Target);
}
