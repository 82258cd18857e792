// The quiz scene with its eleven quizzes, and the tips scene with its 68 pages.
#include <cmath>
#include <cstdio>

#include "tools/samplemedia/folders.h"
#include "tools/samplemedia/movies.h"

namespace samplemedia {

namespace {

// The value ends up after the "=" of the answer's row in the quiz text. In the ordinary quizzes it
// runs from 1 to 3; in the one quiz with mostly set it runs from 0 to 2 and matches the values of
// that quiz's results.
struct Answer {
    const char* text;
    int value;
};
// Each entry of lines becomes a row of its own in the quiz text, so a long question can be broken
// by hand. The pointers are not owned: they refer to string literals, which last for the whole
// run.
struct Question {
    std::vector<const char*> lines;
    std::vector<Answer> answers;
};
// A card and its picture file are numbered by the result's position in the list, not by its value.
// In the ordinary quizzes the values climb and end at 99, which lies above any total the answers
// can reach: ten questions at 3 points each make 30.
struct Result {
    const char* title;
    const char* text;
    int value;
};
// Everything about one quiz that MakeQuizScene needs for its button, its text file and its result
// cards.
struct Quiz {
    // Used as the stem of the text file and of the result pictures, so it must be unique in the
    // list and fit for a file name.
    const char* name;
    const char* title;
    // Chooses how the result block of the quiz text opens: "[+" when set, "[" otherwise. The
    // results of such a quiz carry the numbers its answers give (0, 1, 2) instead of climbing
    // limits.
    bool mostly;
    std::vector<Question> questions;
    std::vector<Result> results;
};

// The position in this list gives a quiz its button number and its entry in xs in MakeQuizScene,
// so a new quiz needs a new entry there too. The results' limits go with the number of questions:
// three questions total 3 to 9 and use 4 and 7, four total 4 to 12 and use 6 and 9, ten total 10
// to 30 and use 15 and 24. Adding or removing a question therefore means choosing new limits.
std::vector<Quiz> Quizzes() {
    return {
        {"notice",
         "Do they notice you?",
         false,
         {{{"You walk into a party. What happens first?"},
           {{"I find a quiet corner", 1}, {"I say hello to a friend", 2}, {"Everyone turns to look", 3}}},
          {{"Your favourite colour to wear is..."},
           {{"Grey or navy", 1}, {"Soft pastels", 2}, {"Bright red", 3}}},
          {{"In class photos you are..."},
           {{"Half hidden at the back", 1}, {"Smiling in the middle", 2}, {"Waving at the front", 3}}},
          {{"A new haircut means..."},
           {{"A trim nobody sees", 1}, {"A few friends say nice things", 2}, {"A whole new you", 3}}}},
         {{"Quietly lovely", "People who know you treasure you. Let a little more of you show!", 6},
          {"Nicely noticed", "You shine without trying too hard. A perfect balance.", 9},
          {"Star of the show", "Heads turn wherever you go. Enjoy the spotlight!", 99}}},
        {"type",
         "What is your type?",
         false,
         {{{"Your ideal Saturday:"},
           {{"A long hike", 1}, {"Shopping with friends", 2}, {"Reading at home", 3}}},
          {{"Pick a pet:"}, {{"A lively dog", 1}, {"A chatty parrot", 2}, {"A sleepy cat", 3}}},
          {{"Pick a treat:"}, {{"Fresh fruit", 1}, {"Ice cream to share", 2}, {"Hot chocolate", 3}}},
          {{"The best present is..."}, {{"A new bike", 1}, {"Concert tickets", 2}, {"A pile of books", 3}}}},
         {{"The sporty type", "You like someone who keeps up with your energy.", 6},
          {"The social type", "You like someone who makes every day an adventure with friends.", 9},
          {"The dreamy type", "You like someone thoughtful who listens.", 99}}},
        {"crush",
         "Crush or friend?",
         false,
         {{{"When this person texts you..."}, {{"I answer later", 1}, {"I smile", 2}, {"My heart jumps", 3}}},
          {{"You see them with someone else."},
           {{"No big deal", 1}, {"I am curious", 2}, {"I feel a pinch", 3}}},
          {{"You talk about them..."}, {{"Hardly ever", 1}, {"Sometimes", 2}, {"All the time", 3}}}},
         {{"Just a good friend", "A friendship worth keeping, and that is plenty.", 4},
          {"Maybe more...", "There might be a little spark there. Take your time.", 7},
          {"A real crush!", "It is written all over your face. Be brave!", 99}}},
        {"actage",
         "Do you act your age?",
         false,
         {{{"Your room is..."}, {{"Full of stuffed toys", 1}, {"Tidy enough", 2}, {"Spotless", 3}}},
          {{"Pocket money goes to..."}, {{"Sweets", 1}, {"Music and magazines", 2}, {"My savings", 3}}},
          {{"At bedtime you..."}, {{"Beg for ten more minutes", 1}, {"Read a little", 2}, {"Go early", 3}}}},
         {{"Young at heart", "You keep the fun alive. Never lose it!", 4},
          {"Just right", "You know when to play and when to be sensible.", 7},
          {"Wise beyond your years", "Everyone comes to you for advice.", 99}}},
        {"backtoschool",
         "Ready for school?",
         false,
         {{{"The night before school starts you..."},
           {{"Forget to pack", 1}, {"Pack in the morning", 2}, {"Packed a week ago", 3}}},
          {{"Your pencil case holds..."},
           {{"One chewed pencil", 1}, {"Enough to get by", 2}, {"Every colour", 3}}},
          {{"Homework happens..."}, {{"On the bus", 1}, {"After dinner", 2}, {"Right after school", 3}}},
          {{"Your locker is..."}, {{"A mystery", 1}, {"Mostly tidy", 2}, {"Labelled", 3}}},
          {{"On the first day you wear..."},
           {{"Whatever is clean", 1}, {"A favourite top", 2}, {"An outfit planned for weeks", 3}}},
          {{"Lunch is..."}, {{"Whatever I can find", 1}, {"A sandwich", 2}, {"A packed box with a note", 3}}},
          {{"Your alarm clock..."}, {{"Is ignored", 1}, {"Needs two tries", 2}, {"Wakes me at once", 3}}},
          {{"A test is coming. You..."},
           {{"Hope for the best", 1}, {"Read my notes", 2}, {"Make flash cards", 3}}},
          {{"Your school bag weighs..."}, {{"Almost nothing", 1}, {"About right", 2}, {"A ton", 3}}},
          {{"After the holidays you feel..."}, {{"Sleepy", 1}, {"Curious", 2}, {"Excited", 3}}}},
         {{"Still on holiday", "Set two alarms and pack tonight. You can do it!", 15},
          {"Ready enough", "A calm start: you will find your rhythm quickly.", 24},
          {"Top of the class", "Your planner has a planner. Remember to have fun too!", 99}}},
        {"psychic",
         "Are you psychic?",
         false,
         {{{"The phone rings. Do you know who it is?"},
           {{"Never", 1}, {"Sometimes", 2}, {"Almost always", 3}}},
          {{"Do your dreams come true?"}, {{"No", 1}, {"Once or twice", 2}, {"Often", 3}}},
          {{"You guess the end of films..."}, {{"Rarely", 1}, {"Half the time", 2}, {"Every time", 3}}}},
         {{"Feet on the ground", "You trust what you can see, and that is fine.", 4},
          {"A little hunch", "Your instinct is worth listening to.", 7},
          {"Crystal clear", "Maybe you should predict the weather!", 99}}},
        {"overreacting",
         "Do you overreact?",
         false,
         {{{"Your friend is five minutes late."},
           {{"I wait calmly", 1}, {"I send a message", 2}, {"I imagine the worst", 3}}},
          {{"You spill juice on your shirt."},
           {{"I laugh", 1}, {"I sigh and change", 2}, {"The day is ruined", 3}}},
          {{"Someone takes your seat."},
           {{"I sit elsewhere", 1}, {"I ask politely", 2}, {"I make a scene", 3}}}},
         {{"Cool as a cucumber", "Nothing ruffles you.", 4},
          {"Normal ups and downs", "You react, then you move on.", 7},
          {"Drama queen", "Take a deep breath: most things are smaller than they look.", 99}}},
        {"muchtalk",
         "Do you talk too much?",
         false,
         {{{"On the phone you..."}, {{"Keep it short", 1}, {"Chat a while", 2}, {"Forget the time", 3}}},
          {{"In class you..."}, {{"Listen", 1}, {"Answer questions", 2}, {"Get told to hush", 3}}},
          {{"A long car trip is..."},
           {{"Quiet time", 1}, {"Singing time", 2}, {"Story time, for hours", 3}}}},
         {{"A good listener", "People love telling you things.", 4},
          {"A great chatter", "You know when to talk and when to listen.", 7},
          {"Non-stop!", "Your stories are fun; leave a gap for others now and then.", 99}}},
        {"flick",
         "Which film are you?",
         true,
         {{{"Pick a weekend plan:"},
           {{"A prank on my brother", 0}, {"Climbing a mountain", 1}, {"A picnic for two", 2}}},
          {{"Pick a film snack:"}, {{"Popping candy", 0}, {"Trail mix", 1}, {"Heart-shaped cookies", 2}}},
          {{"Your dream holiday:"}, {{"A theme park", 0}, {"A jungle trip", 1}, {"Paris in spring", 2}}},
          {{"Your friends say you are..."}, {{"Hilarious", 0}, {"Fearless", 1}, {"Sweet", 2}}}},
         {{"A comedy", "You make every scene funnier. Roll the laughs!", 0},
          {"An adventure", "Maps, ropes and a brave heart: that is you.", 1},
          {"A romance", "Sunsets, letters and happy endings suit you.", 2}}},
        {"weird-family",
         "Is your family weird?",
         false,
         {{{"Dinner at your house is..."}, {{"Quiet", 1}, {"Noisy", 2}, {"A circus", 3}}},
          {{"Your family holidays are..."}, {{"At the seaside", 1}, {"Camping", 2}, {"Somewhere odd", 3}}},
          {{"Family photos show..."}, {{"Nice smiles", 1}, {"Someone blinking", 2}, {"Funny hats", 3}}}},
         {{"Perfectly normal", "Calm and cosy, a lovely home.", 4},
          {"A bit quirky", "Just enough fun to keep things lively.", 7},
          {"Wonderfully weird", "Never a dull moment, and you would not change a thing.", 99}}},
        {"summer",
         "Your perfect summer",
         false,
         {{{"Your summer drink:"}, {{"Water, lots", 1}, {"Lemonade", 2}, {"A fruit smoothie", 3}}},
          {{"Where do you spend the days?"}, {{"In the garden", 1}, {"At the pool", 2}, {"At the beach", 3}}},
          {{"Summer evenings are for..."}, {{"Reading", 1}, {"Barbecues", 2}, {"Dancing", 3}}}},
         {{"A lazy summer", "Hammocks, books and long naps.", 4},
          {"A sunny summer", "Splashing, friends and ice lollies.", 7},
          {"A wild summer", "Festivals, beaches and late nights.", 99}}},
    };
}

// A result card, 322 x 386, shown where the questions were.
Image ResultCard(const Palette& p, const std::string& quiz, const Result& r, int index) {
    // As wide as the well in MakeQuizScene and six pixels less high: with its top at y 42 the card
    // ends at 428, the same row where the well ends (36 + 392).
    Image img(322, 386);
    // The darker shape is drawn full size and the pale one four pixels inside it, so what stays
    // visible of the first is a border. The inner radius is smaller to keep that border about even
    // round the corners.
    img.FillShape(RoundRect(0, 0, 322, 386, 18), Shade(p.accent, -0.1));
    // The fill runs from white at the top edge to the palette's top colour at the bottom.
    img.FillShapeWith(RoundRect(4, 4, 314, 378, 15),
                      [&](double, double y) { return Mix(Rgb(0xFFFFFF), p.top, y / 386); });
    img.DrawTextCentred(161, 34, quiz, Sans(14, true), p.accent);
    const double cx = 161, cy = 140;
    // The hue moves with the result's position: 20, 90 and 160 for the three results of a quiz, so
    // its cards are easy to tell apart.
    const uint32_t c = Hsl(20 + index * 70, 0.7, 0.6);
    // Ten rays, 36 degrees apart, all start at the centre. They are translucent and would pile up
    // there, but the disc of radius 44 drawn next hides that part and leaves about the outer 26
    // pixels of each ray.
    for (int k = 0; k < 10; ++k) { // a star burst
        const double a = k * M_PI / 5;
        img.FillShape(Capsule(cx, cy, cx + 70 * std::cos(a), cy + 70 * std::sin(a), 4), WithAlpha(c, 140));
    }
    img.FillShape(Circle(cx, cy, 44), c);
    // index counts from 0, while the card shows 1, 2, 3, like the number in its file name.
    img.DrawTextCentred(cx, cy, std::to_string(index + 1), Serif(40, true), Rgb(0xFFFFFF));
    img.DrawTextCentred(161, 222, r.title, Serif(22, true), p.accent);
    double y = 252;
    // Wrapping at 280 leaves 21 pixels free on either side of the 322-pixel card. y is the middle
    // of a line, not its top, and moves 20 pixels per line.
    for (const std::string& line : WrapText(r.text, Sans(14), 280)) {
        img.DrawTextCentred(161, y, line, Sans(14), p.ink);
        y += 20;
    }
    return img;
}

// Returns a painter for a triangle that points down for dir 1 and up for dir -1. dir is captured
// by value because the painter is called after this function has returned.
IconPainter Arrow(int dir) {
    return [dir](Image& img, uint32_t ink) {
        const double w = img.Width(), h = img.Height(), cx = w / 2, cy = h / 2;
        // All sizes follow from the image, so one painter serves any button. For 20 x 20, s is
        // 5.6: with dir 1 the flat side lies at y 6.64 and the tip at 14.48, and with dir -1 both
        // are mirrored about the middle at 10.
        const double s = std::min(w, h) * 0.28;
        img.FillShape(
            Polygon({cx - s, cy - dir * s * 0.6, cx + s, cy - dir * s * 0.6, cx, cy + dir * s * 0.8}), ink);
    };
}

// Three nested shapes: a dark rim, a body one pixel inside it, and a groove four pixels wide down
// the middle. A radius of half the width makes the ends fully round. At the 20-pixel width used
// here the groove covers x 8 to 12 and stops six pixels short of either end.
Image SliderTrack(int32_t w, int32_t h, const Palette& p) {
    Image img(w, h);
    img.FillShape(RoundRect(0, 0, w, h, w / 2.0), Shade(p.accent, -0.3));
    img.FillShape(RoundRect(1, 1, w - 2, h - 2, w / 2.0 - 1), Shade(p.plate, -0.12));
    img.FillShape(RoundRect(w / 2.0 - 2, 6, 4, h - 12, 2), Shade(p.accent, 0.1));
    return img;
}

} // namespace

// Builds all the pictures and texts of the quiz scene: first the background and the shared
// controls, then for each quiz its button, its result cards and the text that refers to those
// cards.
void MakeQuizScene(FileSet& set) {
    const Palette& p = palettes::kQuiz;
    Image bg = Background(640, 480, p, "Quizzes", 81);
    // The list draws its first question at the quiz area's top edge (y 42): the well starts six
    // pixels higher so that the line does not touch the rim.
    Well(bg, 266, 36, 322, 392, p);
    // The last thing drawn on the background; it has to be there before the picture is handed to
    // the set.
    bg.DrawText(30, 96, "Pick a quiz:", Sans(14, true), p.accent);
    set.Screen("quiz.plr", bg);
    AddButton(set, "main", 50, 20, "Main", p);
    AddButton(set, "quit", 40, 20, "Quit", p);
    AddButton(set, "eval", 100, 30, "See my result", p);
    AddButton(set, "quiz", 100, 30, "Back to quiz", p);
    set.Keyed("track.plr", SliderTrack(20, 342, p));
    // The handle is as wide as the track, 20 pixels, and has an empty label. Up and down looks
    // share one size, so the handle keeps its place when pressed.
    set.Keyed("slider_btn_up.plr", Button(20, 24, "", p, Look::kUp));
    set.Keyed("slider_btn_dn.plr", Button(20, 24, "", p, Look::kDown));
    AddIconButton(set, "scrollu", 20, 20, p, Arrow(-1));
    AddIconButton(set, "scrolld", 20, 20, p, Arrow(1));
    // Both states are drawn from the same two circles, which leave a rim of 1.5 pixels; the chosen
    // state adds a dot of radius 4. The "dn" file is the ticked one and the "up" file the empty
    // one.
    for (bool on : {false, true}) { // the answer tick box
        Image box(16, 16);
        box.FillShape(Circle(8, 8, 8), Shade(p.accent, -0.2));
        box.FillShape(Circle(8, 8, 6.5), Rgb(0xFFFFFF));
        if (on)
            box.FillShape(Circle(8, 8, 4), p.button);
        set.Keyed(on ? "answer_btn_dn.plr" : "answer_btn_up.plr", box);
    }

    const std::vector<Quiz> quizzes = Quizzes();
    // One number per quiz, in list order. The button's width is capped so that a button starting
    // at this x ends by 262, four pixels short of the well at 266. Even the largest entry, 89,
    // leaves 173, so all eleven buttons get the full 170.
    const int xs[11] = {68, 54, 45, 39, 37, 37, 42, 48, 59, 70, 89};
    for (size_t t = 0; t < quizzes.size(); ++t) {
        const Quiz& q = quizzes[t];
        char stem[32];
        // Button names count from 01 while t counts from 0: the first quiz gets "topic01".
        std::snprintf(stem, sizeof stem, "topic%02zu", t + 1);
        AddButton(set, stem, std::min(170, 262 - xs[t]), 20, q.title, p);

        // The text is built row by row with CR LF ends: a "# " title, a block in braces for each
        // question with "@" between its lines and its answers, and a last block in square brackets
        // with the results. These marks and their order are the form of the .qz file.
        std::string text = std::string("# ") + q.title + "\r\n";
        for (const Question& question : q.questions) {
            text += "{\r\n";
            for (const char* line : question.lines)
                text += std::string(line) + "\r\n";
            text += "@\r\n";
            // One "text=value" row per answer, such as "Bright red=3". The text itself should hold
            // no "=", so that the row has one clear split; none of the answers above has one.
            for (const Answer& a : question.answers)
                text += std::string(a.text) + "=" + std::to_string(a.value) + "\r\n";
            text += "}\r\n";
        }
        text += q.mostly ? "[+\r\n" : "[\r\n";
        for (size_t r = 0; r < q.results.size(); ++r) {
            // The name is built once and used both for the stored picture and for the row that
            // refers to it, so the two cannot drift apart. The first result of the first quiz is
            // "notice_1.plr", and its row ends in "=6".
            const std::string picture = std::string(q.name) + "_" + std::to_string(r + 1) + ".plr";
            // Stored under "Results/" with a forward slash, while the text row below names it by a
            // path with backslashes that also starts with the scene's folder. A change to the
            // folder has to be made in both forms.
            set.Keyed("Results/" + picture, ResultCard(p, q.title, q.results[r], int(r)));
            text += "QuizScene\\Results\\" + picture + "=" + std::to_string(q.results[r].value) + "\r\n";
        }
        text += "]\r\n";
        // Written only after the result loop, because the text must list every picture of the
        // quiz.
        set.Text(std::string("Quizzes/") + q.name + ".qz", text);
    }
}

namespace {

// A topic's pages are numbered from 1 by their place in the vector; the number appears in the file
// name, in the counter and in the footer.
struct Topic {
    const char* title;
    std::vector<const char*> pages;
};

// As with the quizzes, position matters: it numbers the buttons and page files, picks the entry of
// xs in MakeTipsScene and sets the topic's colour. Inserting a topic renumbers all those after it,
// and xs must grow with the list. No topic may be without pages if its button is to lead anywhere,
// since pages are the only files written for it.
std::vector<Topic> Tips() {
    return {
        {"Skin care",
         {"Wash your face morning and night with lukewarm water and a gentle cleanser.",
          "Pat your skin dry with a soft towel; rubbing makes it red.",
          "A light moisturiser every day keeps skin soft, even if it is oily.",
          "Sun cream is the best beauty product there is. Wear it every day.",
          "Drink water through the day: your skin will thank you.",
          "Sleep is free beauty. Aim for nine hours on school nights.",
          "Keep your hands off your face; fingers carry dust and germs.",
          "Change your pillowcase often, it touches your face all night.",
          "Fruit and vegetables give your skin a healthy glow.",
          "Tie your hair back when you wash your face.", "Try a cool spoon on puffy eyes in the morning.",
          "Be kind to spots: leave them alone and they heal sooner."}},
        {"Eyebrows",
         {"Brush your brows upwards with a clean toothbrush for a neat shape.",
          "Let your brows be: a natural shape frames your face best."}},
        {"Eye make-up",
         {"Pick an eye shadow a shade or two darker than your skin for daytime.",
          "Blend, blend, blend: soft edges look best.",
          "Pale shades in the inner corner make eyes look brighter.",
          "Take make-up off before bed, gently, with a soft pad."}},
        {"Blush",
         {"Smile, then sweep blush onto the round part of your cheeks.",
          "Less is more: build colour up slowly.", "Peach suits warm skin tones; pink suits cool ones.",
          "Blend the edges towards your ears.", "A tap of blush on the nose tip looks sun-kissed."}},
        {"Lips",
         {"Keep lips soft with a balm, especially in winter.", "A clear gloss is perfect for school days.",
          "Try a lip colour close to your natural lip shade first.", "Red lips look great with simple eyes.",
          "Blot with a tissue for colour that lasts longer.", "A lip liner keeps colour from wandering.",
          "Dark shades look best on well cared-for lips.",
          "Scrub lips gently with a soft toothbrush once a week.",
          "Match your lipstick to your mood, not only your outfit.", "Coral is a cheerful summer colour.",
          "Berry shades suit autumn evenings.",
          "Put a dab of gloss in the middle of the lower lip for shine.",
          "Share lip balm? Better not: keep your own."}},
        {"Hair care",
         {"Brush from the ends upwards to avoid tangles.",
          "Cool water at the end of a wash makes hair shine.",
          "Trim the ends every few months to keep hair healthy.", "Let hair dry naturally when you can.",
          "Use soft hair ties; tight ones break hair.", "Sleep on a silky pillowcase for smoother hair.",
          "Try a new parting for an instant new look.", "A hat or scarf protects hair from strong sun."}},
        {"Hats",
         {"A wide brim suits a round face; a cap suits almost everyone.",
          "Match your hat to your shoes or your bag, not both."}},
        {"Glasses",
         {"Choose frames that contrast with your face shape.",
          "Round faces love square frames; square faces love round ones.",
          "Frame colour can echo your eye colour.", "Clean lenses with a soft cloth, never your shirt."}},
        {"Jewelry",
         {"One statement piece is enough: let it shine.",
          "Small studs go with everything, from sports to parties."}},
        {"Colours",
         {"Warm skin tones glow in peach, coral and gold.",
          "Cool skin tones sparkle in pink, blue and silver.",
          "Look at the veins on your wrist: green suggests warm, blue suggests cool.",
          "Black and white go with every colour.", "Pick one colour to stand out and keep the rest calm.",
          "Pastels are soft and fresh in spring.", "Deep colours feel cosy in winter."}},
        {"Photo tips",
         {"Face the window: soft daylight is the best light for a portrait.",
          "Hold the camera at eye level or a little above.",
          "Relax your shoulders and breathe out just before the photo.",
          "Think of something funny for a real smile.",
          "A plain wall behind you keeps the eyes on your face.",
          "Tilt your head slightly; straight-on can look stiff.",
          "For Corvella, face the camera with your hair off your face.",
          "Keep the whole face in the picture, chin to forehead.",
          "Take several shots and keep the best one."}},
    };
}

// A tip page, 376 x 386: the topic's band, a picture and the tip itself.
Image TipPage(const Palette& p, const Topic& topic, int t, int page, int pages) {
    // t counts from 0 but page from 1, and pages must be at least 1 because the footer divides by
    // it. The size is that of the large well in MakeTipsScene, 376 x 386.
    Image img(376, 386);
    img.VerticalGradient(0, 0, 376, 386, p.plate, Shade(p.top, -0.05));
    // The hue advances by 33 with each topic, and the header, the circle and the footer all derive
    // from this one colour, so the pages of a topic look alike.
    const uint32_t c = Hsl(t * 33 + 120, 0.45, 0.45);
    img.FillRect(0, 0, 376, 54, c);
    img.DrawText(16, 10, topic.title, Serif(24, true), Rgb(0xFFFFFF));
    char counter[32];
    std::snprintf(counter, sizeof counter, "Tip %d of %d", page, pages);
    int32_t cw = 0, ch = 0;
    // The counter is measured first because it is set flush right: its left edge is placed so that
    // the text ends 14 pixels from the page's edge, whether it reads "Tip 1 of 2" or "Tip 12 of
    // 13".
    MeasureText(counter, Sans(12, true), &cw, &ch);
    img.DrawText(376 - 14 - cw, 20, counter, Sans(12, true), Rgb(0xFFFFFF));
    // A picture: a soft circle with a motif that changes with the page.
    const double cx = 188, cy = 150;
    img.FillShape(Circle(cx, cy, 72), Shade(c, 0.6));
    // Topic and page make the seed, so a page keeps its picture from run to run and differs from
    // its neighbours: t 2, page 3 gives 203. Seeds stay distinct while a topic has fewer than 100
    // pages. As page starts at 1 the seed is never 0, a state in which Random::Next would stay at
    // 0.
    Random rnd(uint32_t(t * 100 + page));
    // Six translucent blobs with centres up to 50 pixels from the middle in each direction. Some
    // reach past the pale circle of radius 72; nothing clips them to it.
    for (int i = 0; i < 6; ++i)
        img.FillShape(Circle(cx + rnd.Range(-50, 50), cy + rnd.Range(-50, 50), rnd.Range(8, 20)),
                      WithAlpha(Hsl(rnd.Range(0, 360), 0.6, 0.7), 160));
    // Drawn after the blobs so that the face lies on top of them. The offsets are multiplied by
    // the same 0.35 as the scale: 46.2 to the left and 52.5 up, plus 6 more pixels up. The hair
    // colour changes with the topic, not with the page.
    face::DrawWithHair(img, cx - 132 * 0.35, cy - 150 * 0.35 - 6, 0.35, Rgb(0xF1C7A4),
                       Hsl(t * 47, 0.5, 0.35));
    double y = 250;
    // page counts from 1 and the vector from 0. Wrapping at 330 leaves 23 pixels at either side.
    // Line centres fall at 250, 274, 298 and 322, so a tip should take no more than four lines: a
    // fifth at 346 would run into the footer band, which starts at 352 and is painted afterwards.
    for (const std::string& line : WrapText(topic.pages[size_t(page - 1)], Sans(16), 330)) {
        img.DrawTextCentred(188, y, line, Sans(16), p.ink);
        y += 24;
    }
    // A footer with the page's place in its topic: one dot per page, this one filled.
    img.FillRect(0, 352, 376, 34, Shade(c, 0.75));
    // Dots stand 22 pixels apart until the row would need more than 300, then they close up: 13
    // pages still give 22, 14 would give about 21.4. x0 centres the row, so with 13 pages the dots
    // run from x 56 to x 320.
    const double gap = std::min(22.0, 300.0 / pages), x0 = 188 - gap * (pages - 1) / 2;
    // Dot k stands for page k + 1. The current page has a larger dot in the full topic colour, the
    // others are smaller and paler. y 369 is the middle of the 34-pixel band.
    for (int k = 0; k < pages; ++k)
        img.FillShape(Circle(x0 + k * gap, 369, k + 1 == page ? 6 : 4), k + 1 == page ? c : Shade(c, 0.45));
    return img;
}

} // namespace

// Builds the background, the movie with its poster and mask, the buttons, and then one picture for
// each page of each topic.
void MakeTipsScene(FileSet& set) {
    const Palette& p = palettes::kTips;
    Image bg = Background(640, 480, p, "Beauty tips", 91);
    Well(bg, 252, 42, 376, 386, p);
    // This small well has the size of the movie, 120 x 90. The movie, its poster and its mask
    // below use the same numbers and must change together with it.
    Well(bg, 0, 371, 120, 90, p);
    bg.DrawText(30, 126, "Choose a topic:", Sans(13, true), p.accent);
    set.Screen("tips.plr", bg);
    AddMovie(set, "tips.mov", MovieKind::kTips, 120, 90);
    set.Keyed("playmovie.plr", MoviePoster(120, 90, p, "Play movie"));
    set.Alpha("ts_mask.plr", Frame(120, 90, p, 4));
    // Opaque over the background at (121, 356): cut from it so that no box shows around the rings.
    Image quorl = bg.Crop(121, 356, 125, 34);
    // Ring centres lie at x 14, 38, 62, 86 and 110. Each ring reaches 10.5 pixels from its centre,
    // so the row spans 3.5 to 120.5 and fits the 125-pixel cut.
    for (int i = 0; i < 5; ++i)
        quorl.FillShape(Ring(14 + i * 24, 17, 9, 3), Hsl(120 + i * 40, 0.5, 0.45));
    // The position passed here must equal the one used for the crop, because the piece carries the
    // background pixels of exactly that spot.
    set.Screen("quorl.plr", quorl, 121, 356);
    AddButton(set, "main", 50, 20, "Main", p);
    AddButton(set, "quit", 40, 20, "Quit", p);
    AddButton(set, "back", 36, 30, "Back", p);
    AddButton(set, "next", 36, 30, "Next", p);

    const std::vector<Topic> topics = Tips();
    // The cap works as in the quiz scene, with the right edge at 250, two pixels short of the well
    // at 252. Here it matters once: the last topic starts at 145 and gets 105 pixels, while the
    // others get the full 150.
    const int xs[11] = {76, 69, 64, 61, 59, 58, 68, 74, 81, 90, 145};
    for (size_t t = 0; t < topics.size(); ++t) {
        char stem[32];
        std::snprintf(stem, sizeof stem, "topic%02zu", t + 1);
        // 16 high, one under the other: lettered a little above the fitting size's floor.
        AddButton(set, stem, std::min(150, 250 - xs[t]), 16, topics[t].title, p, false, 11);
        const int pages = int(topics[t].pages.size());
        // Counts from 1 because TipPage expects that and the file names use the same number: the
        // first page of the first topic is "Tips/topic01_01.plr".
        for (int page = 1; page <= pages; ++page) {
            char name[64];
            std::snprintf(name, sizeof name, "Tips/topic%02zu_%02d.plr", t + 1, page);
            set.Opaque(name, TipPage(p, topics[t], int(t), page, pages));
        }
    }
}

} // namespace samplemedia
