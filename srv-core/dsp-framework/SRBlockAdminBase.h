#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AlgoBase;

// Administers the blocks of one algorithm: the block list indexed by
// execution index, the index from instance name to execution index, the
// naming of blocks that have none, and the update-phase word that all blocks
// of the algorithm share (UpdatePhase.h).
//
// The list does not own the blocks (they are members of the concrete
// algorithm). Entry 0 is never a block's place: execution indices start at 1,
// and entries no block was placed at stay null. A name-index entry of 0 counts
// as absent.
//
// Built in the algorithm's constructor and only read afterwards; not locked.
class SRBlockAdminBase
{
public:
    SRBlockAdminBase();
    SRBlockAdminBase(const SRBlockAdminBase&) = delete;
    SRBlockAdminBase& operator=(const SRBlockAdminBase&) = delete;
    virtual ~SRBlockAdminBase();

    // Gives a block without instance name a free generated name: the stem
    // (the block's base name, or else its class id up to the first ',')
    // followed by "_1", "_2", ...; the first one that the name index does not
    // hold. Sets the block's instance name and its base name to the stem and
    // returns true; returns false and leaves the block alone when the stem is
    // empty. The name is entered in the index by AlgorithmBase::AddBlock.
    virtual bool NameBlock(AlgoBase& block);

    // The shared update-phase word; its address goes into every block's
    // construction record and stays valid as long as the algorithm.
    std::int32_t* GetUpdatePhaseWord() { return &updatePhase_; }

protected:
    // True when name has an entry with an index other than 0.
    bool IsNameTaken(const std::string& name) const;

    std::vector<AlgoBase*> blockList_;                      // by execution index; [0] stays null
    std::map<std::string, std::int32_t> blockIndexByName_; // instance name -> execution index, byte-wise order

private:
    std::int32_t updatePhase_ = 0; // an UpdatePhase value
};
