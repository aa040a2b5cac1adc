#ifndef C_VINDEL_META_DATA_ENTRY_ROOM_MESH_H_INCLUDED
#define C_VINDEL_META_DATA_ENTRY_ROOM_MESH_H_INCLUDED

#include <irrArray.h>
#include <vector3d.h>

#include "document/IVindelMetaDataEntry.h"

namespace irr
{
namespace video
{
class ITexture;
}
} // namespace irr

//! The editor's room-building data of a mesh: a grid of cell bytes, textures and a few settings.
//! The player only keeps it with the node.
class CVindelMetaDataEntryRoomMesh : public IVindelMetaDataEntry
{
public:
	enum
	{
		TEXTURE_SLOTS = 21,
		MODE_COUNT = 3
	};

	CVindelMetaDataEntryRoomMesh();
	~CVindelMetaDataEntryRoomMesh() override;

	irr::s32 getType() const override { return TYPE_ROOM_MESH; }
	void writeRecord(CVindelSerializer* writer) override;
	void readRecord(CVindelDeserializer* reader) override;
	IVindelMetaDataEntry* createCopy() override;

	irr::s32 getWidth() const { return Width; }
	irr::s32 getHeight() const { return Height; }
	//! A new zero-filled grid, only when both sizes are at least 1 and differ from the current ones.
	void resizeCells(irr::s32 width, irr::s32 height);
	//! Row-major, x + width * y; 0 outside the grid.
	irr::u8 getCell(irr::s32 x, irr::s32 y) const;
	void setCell(irr::s32 x, irr::s32 y, irr::u8 value);

	//! Borrowed; slot 0 stays empty, slots 1 to 20 are used.
	irr::video::ITexture* getSlotTexture(irr::u32 slot) const;
	//! Grabs the new texture and drops the old one; slot 0 and slots beyond 20 are refused.
	void setSlotTexture(irr::u32 slot, irr::video::ITexture* texture);

	irr::s32 getMode() const { return Mode; }
	//! Only 0, 1 and 2 are taken.
	void setMode(irr::s32 mode);
	irr::video::ITexture* getTexture() const { return Texture; }
	void setTexture(irr::video::ITexture* texture);
	irr::f32 getValue() const { return Value; }
	void setValue(irr::f32 value) { Value = value; }
	const irr::core::vector3df& getVector() const { return Vector; }
	void setVector(const irr::core::vector3df& vector) { Vector = vector; }

private:
	void readCells(CVindelDeserializer* reader, irr::s32 width, irr::s32 height);

	irr::s32 Width;
	irr::s32 Height;
	irr::core::array<irr::u8> Cells;
	irr::video::ITexture* SlotTextures[TEXTURE_SLOTS];
	irr::s32 Mode;
	irr::video::ITexture* Texture;
	irr::f32 Value;
	irr::core::vector3df Vector;
};

#endif
