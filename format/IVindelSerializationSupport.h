#ifndef I_VINDEL_SERIALIZATION_SUPPORT_H_INCLUDED
#define I_VINDEL_SERIALIZATION_SUPPORT_H_INCLUDED

class CVindelDeserializer;
class CVindelSerializer;

//! Every node, behaviour and action reads and writes its own document record.
class IVindelSerializationSupport
{
public:
	virtual ~IVindelSerializationSupport() {}
	//! Writes the object's record at the writer's position.
	virtual void writeRecord(CVindelSerializer* writer) = 0;
	//! Reads the object's record from the reader's position and stops after its last field or chunk.
	virtual void readRecord(CVindelDeserializer* reader) = 0;
};

//! The record side of a node, behaviour or action, or none for the engine's own classes.
template <class T> IVindelSerializationSupport* getSerializationSupport(T* object)
{
	return object ? dynamic_cast<IVindelSerializationSupport*>(object) : nullptr;
}

#endif
