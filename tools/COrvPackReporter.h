#ifndef C_ORV_PACK_REPORTER_H_INCLUDED
#define C_ORV_PACK_REPORTER_H_INCLUDED

#include <IEventReceiver.h>

#include <cstddef>
#include <string>

//! Tells the author what is wrong with a scene description, naming the entry by its JSON path
//! (scenes[0].nodes[2].Position). The function that finds a problem reports it and returns false;
//! callers only pass the false on. As the engine's event receiver it also keeps the engine's log
//! lines, so that a loader's own reason can be added to a failure, and prints its warnings.
class COrvPackReporter : public irr::IEventReceiver
{
public:
	//! sourceName is the scene file as the user gave it; it begins every line.
	explicit COrvPackReporter(const std::string& sourceName);

	//! Prints "orvane-pack: <source>: <path>: <message>" to standard error; always false.
	bool fail(const std::string& path, const std::string& message);
	//! As fail, followed by the engine's log lines since clearEngineLog, when it logged any.
	bool failWithEngineReason(const std::string& path, const std::string& message);
	bool hasFailed() const { return Failures > 0; }
	std::size_t getFailureCount() const { return Failures; }

	//! Forgets the engine's log lines, before a call whose failure may carry them.
	void clearEngineLog() { EngineLines.clear(); }
	//! Takes the engine's warnings and errors; other events are not the packer's.
	bool OnEvent(const irr::SEvent& event) override;

	//! The path of a member of the object at path.
	static std::string member(const std::string& path, const std::string& key);
	//! The path of an element of the array at path.
	static std::string element(const std::string& path, std::size_t index);

private:
	std::string SourceName;
	std::string EngineLines;
	std::size_t Failures = 0;
};

#endif
