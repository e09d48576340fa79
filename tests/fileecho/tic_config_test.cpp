// KAVOTIC.Cfg as a sysop writes it, its mistakes named by line, and the
// echo table made from a backbone list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileecho/tag_table.h"
#include "fileecho/tic_config.h"

namespace {

using Lines = std::vector<std::string>;

// One config holds every keyword in mixed case, with a blank line and remarks opened by ; and by
// #. A keyword that may repeat adds an entry: two Address lines give two akas, two Link lines two
// links. The mistake text is asserted empty first, because the fields count only when the whole
// config was accepted.
TEST(TicConfig, ReadsEveryKeyword) {
  const fileecho::ConfigRead r = fileecho::parse_tic_config({
      "; file echoes", "", "ADDRESS 2:250/1", "address 2:250/1.7@fidonet", "Inbound  /srv/in",
      "BadTics /srv/bad", "Uploader The File Robot", "Descriptions diz",
      "Link 2:250/0 Secret nodediff DOSUTIL", "# the second uplink", "Link 2:250/9 x *",
      "Echo nodediff nd replaces", "Echo DOSUTIL DU"});
  ASSERT_EQ(r.mistake, "");
  const fileecho::TicConfig& c = r.config;
  EXPECT_EQ(c.akas.size(), 2u);
  // The line said 2:250/1.7@fidonet, yet the address without its domain is still recognised as
  // ours.
  EXPECT_TRUE(c.ours(*fileecho::parse_address("2:250/1.7")));
  EXPECT_EQ(c.inbound, "/srv/in");
  EXPECT_EQ(c.bad_dir, "/srv/bad");
  EXPECT_EQ(c.uploader, "The File Robot");
  EXPECT_EQ(c.description, fileecho::DescriptionFrom::diz);
  ASSERT_EQ(c.links.size(), 2u);
  // Echo tags match in any case, so nodediff on the Link line admits NodeDiff. A link that names
  // its echoes is held to them, while * on the second link admits OTHER.
  EXPECT_TRUE(c.links[0].may_send("NodeDiff"));
  EXPECT_FALSE(c.links[0].may_send("OTHER"));
  EXPECT_TRUE(c.links[1].may_send("OTHER"));
  EXPECT_EQ(c.links[0].password, "Secret");
  ASSERT_NE(c.echo("NODEDIFF"), nullptr);
  // The key was written nd and comes back as ND: area keys are raised to capitals, and the lookup
  // by tag ignores case.
  EXPECT_EQ(c.echo("nodediff")->area_key, "ND");
  EXPECT_TRUE(c.echo("NODEDIFF")->replaces);
  EXPECT_FALSE(c.echo("DOSUTIL")->replaces);
}

// Address and Inbound alone make a config complete; the rest fall back to defaults. A lone * after
// Uploader is stored as an empty name, not as a star.
TEST(TicConfig, DefaultsAreTheLinksAddressAndTheTicsDescription) {
  const fileecho::ConfigRead r = fileecho::parse_tic_config({"Address 1:1/1", "Inbound in", "Uploader *"});
  ASSERT_EQ(r.mistake, "");
  EXPECT_EQ(r.config.uploader, "");
  EXPECT_EQ(r.config.bad_dir, "");
  EXPECT_EQ(r.config.description, fileecho::DescriptionFrom::tic);
}

TEST(TicConfig, AMistakeNamesItsLine) {
  struct Case {
    Lines lines;
    std::string mistake;
  };
  // Lines count from 1, and what is absent from the whole config is reported without a number.
  // Duplicates are found after reading, not by spelling: 1:1/2.0 is 1:1/2 because point 0 means no
  // point, and "echo a" repeats "Echo A". Thirty-six letters are one more than Uploader takes.
  const Case cases[] = {
      {{"Address 1:1/1", "Inbound in", "Colour blue"}, "KAVOTIC.Cfg line 3: unknown keyword Colour"},
      {{"Address one", "Inbound in"}, "KAVOTIC.Cfg line 1: one is no address"},
      {{"Address 1:1/1", "Inbound in", "Link 1:1/2 pw"}, "KAVOTIC.Cfg line 3: Link takes an address, a password and its echoes"},
      {{"Address 1:1/1", "Inbound in", "Link 1:1/2 a X", "Link 1:1/2.0 b Y"}, "KAVOTIC.Cfg line 4: a second Link for 1:1/2"},
      {{"Address 1:1/1", "Inbound in", "Echo A LONG"}, "KAVOTIC.Cfg line 3: the area key LONG is longer than two"},
      {{"Address 1:1/1", "Inbound in", "Echo A B Sometimes"}, "KAVOTIC.Cfg line 3: Echo takes a tag, an area key and perhaps Replaces"},
      {{"Address 1:1/1", "Inbound in", "Echo A B", "echo a C"}, "KAVOTIC.Cfg line 4: a second Echo line for a"},
      {{"Address 1:1/1", "Inbound in", "Descriptions both"}, "KAVOTIC.Cfg line 3: Descriptions takes Tic or Diz"},
      {{"Address 1:1/1", "Inbound in", "Uploader " + std::string(36, 'u')}, "KAVOTIC.Cfg line 3: Uploader is longer than 35"},
      {{"Inbound in"}, "KAVOTIC.Cfg: no Address line"},
      {{"Address 1:1/1"}, "KAVOTIC.Cfg: no Inbound line"},
  };
  for (const Case& c : cases) EXPECT_EQ(fileecho::parse_tic_config(c.lines).mistake, c.mistake);
}

TEST(TagTable, EchoesOfABackboneListFindTheirAreas) {
  const Lines list = {
      "; FILEBONE.NA",
      "Area NODEDIFF     0 !  Weekly nodelist difference files",
      "Area DOSUTIL      0    DOS utilities",
      "WINUTIL  Windows utilities",
      "GAMES   Games for DOS",
      "area nodediff 0 ! the same echo again",
      "",
  };
  const std::vector<fileecho::ListedEcho> echoes = fileecho::listed_echoes(list);
  // The repeated nodediff is still counted here, which makes five; tag_table_lines is what drops
  // it.
  ASSERT_EQ(echoes.size(), 5u);
  EXPECT_EQ(echoes[0].tag, "NODEDIFF");
  EXPECT_EQ(echoes[0].description, "Weekly nodelist difference files");
  EXPECT_EQ(echoes[2].description, "Windows utilities");
  const std::vector<fileecho::BoardArea> areas = {
      {"ND", "NODEDIFF"}, {"DU", "  dos utilities "}, {"GA", "Games"}, {"WI", "Windows things"}};
  const fileecho::TicConfig have = fileecho::parse_tic_config({"Address 1:1/1", "Inbound in", "Echo GAMES GA"}).config;
  EXPECT_EQ(fileecho::tag_table_lines(echoes, areas, have),
            (Lines{"Echo NODEDIFF ND", "Echo DOSUTIL DU", "; Echo WINUTIL ?? Windows utilities"}));
}

}  // namespace
